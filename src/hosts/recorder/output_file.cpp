/*
 * Writes a recording's bytes through a 64 KiB buffer to one descriptor: a hidden temporary file
 * beside the target, standard output, or a descriptor handed in. Create makes the temporary file,
 * Write fills the buffer, Commit flushes, closes and renames the temporary over the target, and
 * Abandon or the destructor closes and unlinks it instead. Every write failure throws
 * RecordingFailed carrying the output's name.
 */
#include "hosts/recorder/output_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "hosts/recorder/frame_sink.hpp"

namespace vortelle::hosts {

namespace {

constexpr size_t kBufferBytes = 1 << 16;

// Writes all of `size` bytes, going on after interruptions and short writes.
bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      // A write cut short by a signal before it wrote anything is tried again; the recording
      // notices the signal elsewhere.
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// The permissions a newly created file gets (mkstemp makes it readable by its owner only).
mode_t NewFileMode() {
  // The mask can only be read by setting it, so the old one is put straight back; a mask of 022
  // gives 0644.
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

std::filesystem::path DirectoryOf(const std::filesystem::path& target) {
  std::filesystem::path directory = target.parent_path();
  return directory.empty() ? std::filesystem::path(".") : directory;
}

platform::Result<std::unique_ptr<OutputFile>> OutputFile::Create(
    const std::filesystem::path& target) {
  // Hidden, and unique by mkstemp's six letters.
  std::string name = ".";
  name.append(target.filename().string()).append(".XXXXXX");
  std::string pattern = (DirectoryOf(target) / name).string();
  // O_CLOEXEC keeps the descriptor from passing to programs started through exec.
  int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0)
    return platform::Error{"cannot write " + target.string() + ": " + std::strerror(errno)};
  ::fchmod(fd, NewFileMode());
  return std::unique_ptr<OutputFile>(new OutputFile(fd, target, pattern, target.string()));
}

std::unique_ptr<OutputFile> OutputFile::StandardOutput() {
  auto out = std::unique_ptr<OutputFile>(new OutputFile(STDOUT_FILENO, {}, {}, "standard output"));
  out->owns_fd_ = false;
  return out;
}

std::unique_ptr<OutputFile> OutputFile::Descriptor(int fd, std::string name) {
  return std::unique_ptr<OutputFile>(new OutputFile(fd, {}, {}, std::move(name)));
}

OutputFile::OutputFile(int fd, std::filesystem::path target, std::filesystem::path temporary,
                       std::string name)
    : fd_(fd),
      target_(std::move(target)),
      temporary_(std::move(temporary)),
      name_(std::move(name)) {
  buffer_.reserve(kBufferBytes);
}

OutputFile::~OutputFile() {
  if (!done_) Abandon();
}

void OutputFile::Fail(const std::string& why) const {
  throw RecordingFailed("cannot write " + name_ + ": " + why);
}

void OutputFile::Flush() {
  if (buffer_.empty()) return;
  if (!WriteAll(fd_, buffer_.data(), buffer_.size())) Fail(std::strerror(errno));
  buffer_.clear();
}

void OutputFile::Write(const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  bytes_ += size;
  // A write that fits joins the buffer; otherwise the buffer goes out first, so bytes keep their
  // order, then a short write starts a fresh buffer and one of 64 KiB or more goes straight to the
  // descriptor.
  if (buffer_.size() + size <= kBufferBytes) {
    buffer_.insert(buffer_.end(), bytes, bytes + size);
    return;
  }
  Flush();
  if (size < kBufferBytes) {
    buffer_.insert(buffer_.end(), bytes, bytes + size);
  } else if (!WriteAll(fd_, bytes, size)) {
    Fail(std::strerror(errno));
  }
}

void OutputFile::Commit() {
  Flush();
  // The descriptor is cleared before closing, so if close or rename fails, a later Abandon does
  // not close it again and only unlinks the temporary file.
  int fd = fd_;
  fd_ = -1;
  if (owns_fd_ && ::close(fd) != 0) Fail(std::strerror(errno));
  if (temporary_.empty()) {
    done_ = true;
    return;
  }
  std::error_code size_error;
  uintmax_t size = std::filesystem::file_size(temporary_, size_error);
  // The size on disk replaces the count of written bytes, since a program may have written the
  // temporary file itself.
  if (!size_error) bytes_ = size;
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) Fail(std::strerror(errno));
  done_ = true;
}

void OutputFile::Abandon() {
  done_ = true;
  buffer_.clear();
  if (owns_fd_ && fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

}  // namespace vortelle::hosts
