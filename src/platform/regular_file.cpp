#include "platform/regular_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <utility>

#if __has_include(<linux/openat2.h>)
#include <linux/openat2.h>
#endif

namespace vortelle::platform {

namespace fs = std::filesystem;

namespace {

// Closes a descriptor when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

Error Refused(const std::string& why, DosError dos = DosError::FileNotFound) { return {why, dos}; }

Error FromErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return Refused("no such file");
    case EXDEV:
      return Refused("it leads outside the show's folder");
    case ELOOP:
      return Refused("a symbolic link on the way cannot be followed");
    default:
      return Refused(std::strerror(error), DosError::AccessDenied);
  }
}

bool IsBeneath(const fs::path& path, const fs::path& root) {
  auto p = path.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++p) {
    if (r->empty()) continue;  // the empty last element of a root with a trailing separator
    if (p == path.end() || *p != *r) return false;
  }
  return true;
}

// Opens `relative` beneath the directory `root_fd` with `flags`. The kernel's own confinement
// is used where it has one; elsewhere the real path is checked against the root's before the
// file is opened, without following a link in the last step.
int OpenAt(int root_fd, const fs::path& root, const fs::path& relative, int flags) {
#if defined(SYS_openat2) && defined(RESOLVE_BENEATH)
  open_how how{};
  how.flags = static_cast<uint64_t>(flags);
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  const long fd = ::syscall(SYS_openat2, root_fd, relative.c_str(), &how, sizeof how);
  // A kernel without openat2, or a sandbox that forbids it, leaves the check below.
  if (fd >= 0 || (errno != ENOSYS && errno != EPERM && errno != E2BIG)) {
    return static_cast<int>(fd);
  }
#else
  (void)root_fd;
#endif
  std::error_code ec;
  const fs::path real_root = fs::canonical(root, ec);
  if (ec) {
    errno = ENOENT;
    return -1;
  }
  const fs::path real = fs::canonical(root / relative, ec);
  if (ec) {
    errno = ec.value();
    return -1;
  }
  if (!IsBeneath(real, real_root)) {
    errno = EXDEV;
    return -1;
  }
  return ::open(real.c_str(), flags | O_NOFOLLOW);
}

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

Error NotRegular(mode_t mode) {
  // A directory keeps the answer DOS gives when a directory is opened as a file.
  if (S_ISDIR(mode)) return Refused("it is a directory", DosError::AccessDenied);
  return Refused(std::string("it is ") + KindOf(mode) + ", not a regular file");
}

}  // namespace

ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      memory_(std::move(other.memory_)),
      memory_read_(other.memory_read_) {}

ReadOnlyFile& ReadOnlyFile::operator=(ReadOnlyFile&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    memory_ = std::move(other.memory_);
    memory_read_ = other.memory_read_;
  }
  return *this;
}

ReadOnlyFile::~ReadOnlyFile() { Close(); }

void ReadOnlyFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

Result<ReadOnlyFile> ReadOnlyFile::OpenBeneath(const fs::path& root, const fs::path& relative) {
  if (relative.is_absolute()) return Refused("it leads outside the show's folder");
  Descriptor root_fd(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (root_fd.get() < 0) return FromErrno(errno);

  // First a handle that opens nothing, to see what the entry is: opening a device can do
  // things, and opening a pipe for reading waits for a writer.
  Descriptor probe(OpenAt(root_fd.get(), root, relative, O_PATH | O_CLOEXEC));
  if (probe.get() < 0) return FromErrno(errno);
  struct stat seen {};
  if (::fstat(probe.get(), &seen) != 0) return FromErrno(errno);
  if (!S_ISREG(seen.st_mode)) return NotRegular(seen.st_mode);

  // Non-blocking all the same, and checked again: the entry may have been swapped meanwhile.
  Descriptor file(
      OpenAt(root_fd.get(), root, relative, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0) return FromErrno(errno);
  struct stat opened {};
  if (::fstat(file.get(), &opened) != 0) return FromErrno(errno);
  if (!S_ISREG(opened.st_mode)) return NotRegular(opened.st_mode);
  if (opened.st_dev != seen.st_dev || opened.st_ino != seen.st_ino) {
    return Refused("it changed while it was being opened");
  }
  const int status = ::fcntl(file.get(), F_GETFL);
  if (status >= 0) ::fcntl(file.get(), F_SETFL, status & ~O_NONBLOCK);
  return ReadOnlyFile(file.release());
}

ReadOnlyFile ReadOnlyFile::InMemory(std::shared_ptr<const std::vector<uint8_t>> bytes) {
  ReadOnlyFile file;
  file.memory_ = std::move(bytes);
  return file;
}

Result<size_t> ReadOnlyFile::Read(std::span<uint8_t> bytes) {
  if (memory_) {
    const size_t got = std::min(bytes.size(), memory_->size() - memory_read_);
    std::copy_n(memory_->begin() + static_cast<std::ptrdiff_t>(memory_read_), got, bytes.begin());
    memory_read_ += got;
    return got;
  }
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got = ::read(fd_, bytes.data() + done, bytes.size() - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      return Error{std::strerror(errno), DosError::AccessDenied};
    }
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

}  // namespace vortelle::platform
