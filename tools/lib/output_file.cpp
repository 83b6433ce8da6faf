/*
 * Replaces a file by writing a hidden temporary beside it and renaming that over the target.
 * WriteOutputFile resolves a symbolic link to its target and has mkstemp create the temporary in
 * the same directory. It writes and fsyncs the bytes, gives the file the old file's permissions or
 * the umask default, and renames it into place. Every failure after the temporary exists removes
 * it through give_up.
 */
#include "lib/output_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

namespace vortelle::tools {

namespace {

namespace fs = std::filesystem;

// The file the output replaces: a symbolic link's target rather than the link itself.
fs::path RealTarget(const fs::path& target) {
  std::error_code ec;
  // A link that cannot be resolved is written through its own path.
  if (!fs::is_symlink(target, ec)) return target;
  fs::path real = fs::weakly_canonical(target, ec);
  return ec ? target : real;
}

// The permissions of the file being replaced, or those of a new file under the umask.
mode_t OutputMode(const fs::path& target) {
  struct stat existing {};
  if (::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
    return existing.st_mode & 07777;
  }
  // The umask can only be read by setting it, so it is set to 0 and restored at once.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

using platform::Error;
using platform::Result;

// Creates an empty temporary file beside the target and gives its name.
Result<fs::path> CreateTemporary(const fs::path& target) {
  const fs::path directory = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::string hidden = ".";
  hidden += target.filename().string();
  // For notes.pcx the name is .notes.pcx.XXXXXX, with the Xs filled in by mkstemp; being in the
  // same directory lets rename replace the target in one step.
  hidden += ".XXXXXX";
  const std::string name = (directory / hidden).string();
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back('\0');
  const int fd = ::mkstemp(buffer.data());
  if (fd < 0) {
    return Error{"cannot create a file in " + directory.string() + ": " + std::strerror(errno)};
  }
  ::close(fd);
  // Only the name is kept; the file is opened again for writing.
  return fs::path(buffer.data());
}

}  // namespace

Result<void> WriteOutputFile(const fs::path& target, std::span<const uint8_t> bytes) {
  const fs::path real = RealTarget(target);
  std::error_code ec;
  if (fs::is_directory(real, ec)) {
    return Error{"cannot write " + target.string() + ": it is a directory"};
  }
  Result<fs::path> temporary = CreateTemporary(real);
  if (!temporary) return temporary.error();
  auto give_up = [&](int error_number) {
    fs::remove(*temporary, ec);
    return Error{"cannot write " + target.string() + ": " + std::strerror(error_number)};
  };
  const int fd = ::open(temporary->c_str(), O_WRONLY | O_TRUNC);
  if (fd < 0) return give_up(errno);
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      // A write of zero bytes is reported as no space.
      const int why = wrote < 0 ? errno : ENOSPC;
      ::close(fd);
      return give_up(why);
    }
    done += static_cast<size_t>(wrote);
  }
  // Putting the bytes on disk before the rename means the target is never replaced by an
  // incomplete file.
  if (::fsync(fd) != 0) {
    const int why = errno;
    ::close(fd);
    return give_up(why);
  }
  if (::close(fd) != 0) return give_up(errno);
  // OutputMode runs before the rename, so it still sees the file being replaced.
  if (::chmod(temporary->c_str(), OutputMode(real)) != 0) return give_up(errno);
  if (::rename(temporary->c_str(), real.c_str()) != 0) return give_up(errno);
  return {};
}

}  // namespace vortelle::tools
