/*
 * Opens input files in two steps, so that only a regular file is ever opened for reading, and
 * keeps the descriptor in a move-only owner. Open first takes an O_PATH handle to stat the entry.
 * It then opens the entry non-blocking, stats it again and requires the same device and inode,
 * before clearing O_NONBLOCK. ReadAll reads up to the size fstat reports, and ReadInputFile chains
 * the two steps.
 */
#include "lib/input_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

namespace vortelle::tools {

namespace {

using platform::Error;

std::string KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "something";
}

Error NotRegular(mode_t mode) { return Error{KindOf(mode) + ", not a regular file"}; }

Error FromErrno(int error) {
  // ENOENT gets its own wording; any other errno gives the system's text.
  return Error{error == ENOENT ? std::string("no such file") : std::strerror(error)};
}

}  // namespace

InputFile::InputFile(InputFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

// Closes its own descriptor before taking the other's, and leaves the other at -1, so that only
// one object ever closes it.
InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

// Afterwards the object holds -1 and its destructor closes nothing.
int InputFile::Release() { return std::exchange(fd_, -1); }

platform::Result<InputFile> InputFile::Open(const std::filesystem::path& path) {
  // First a handle that opens nothing, to see what the entry is: opening a device can do
  // things, and opening a pipe for reading waits for a writer.
  InputFile probe(::open(path.c_str(), O_PATH | O_CLOEXEC));
  // The probe closes its handle with the object on every return below.
  if (probe.fd_ < 0) return FromErrno(errno);
  struct stat seen {};
  if (::fstat(probe.fd_, &seen) != 0) return FromErrno(errno);
  if (!S_ISREG(seen.st_mode)) return NotRegular(seen.st_mode);

  // Non-blocking all the same, and checked again: the entry may have been swapped meanwhile.
  InputFile file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.fd_ < 0) return FromErrno(errno);
  struct stat opened {};
  if (::fstat(file.fd_, &opened) != 0) return FromErrno(errno);
  if (!S_ISREG(opened.st_mode)) return NotRegular(opened.st_mode);
  // Matching device and inode show that the opened file is the entry that was checked.
  if (opened.st_dev != seen.st_dev || opened.st_ino != seen.st_ino) {
    return Error{"it changed while it was being opened"};
  }
  // Blocking reads are restored for later use; if F_GETFL fails, the flags are left as they are.
  const int status = ::fcntl(file.fd_, F_GETFL);
  if (status >= 0) ::fcntl(file.fd_, F_SETFL, status & ~O_NONBLOCK);
  return file;
}

platform::Result<uint64_t> InputFile::Size() const {
  struct stat seen {};
  if (::fstat(fd_, &seen) != 0) return FromErrno(errno);
  return static_cast<uint64_t>(seen.st_size);
}

platform::Result<std::vector<uint8_t>> InputFile::ReadAll(uint64_t largest) {
  auto size = Size();
  if (!size) return size.error();
  // The limit is checked before the buffer is allocated.
  if (*size > largest) {
    return Error{std::to_string(*size) + " bytes, more than the " + std::to_string(largest) +
                 " this tool reads"};
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(*size));
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got = ::read(fd_, bytes.data() + done, bytes.size() - done);
    // An interrupted read is retried; a read of zero ends the loop at end of file.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return FromErrno(errno);
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  // A file that shrank while it was read is taken as far as it went.
  bytes.resize(done);
  return bytes;
}

platform::Result<std::vector<uint8_t>> ReadInputFile(const std::filesystem::path& path,
                                                     uint64_t largest) {
  auto file = InputFile::Open(path);
  if (!file) return file.error();
  return file->ReadAll(largest);
}

}  // namespace vortelle::tools
