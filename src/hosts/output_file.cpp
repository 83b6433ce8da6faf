/*
 * Writes files so that a target's name only ever names a complete file. ResolveTarget decides
 * where the bytes finally go and with which permissions, CreateTemporary opens a new file in the
 * same directory, and DescriptorBuffer buffers the stream into it while keeping its first write
 * error. An AtomicFileWriter either commits by flushing, syncing, closing and renaming that file
 * over the target, or hands it over closed through Close to AtomicFileSet, which syncs a whole
 * batch before any rename. Until a commit or a Close sets committed, destroying the writer's state
 * closes and unlinks the temporary file.
 */
#include "hosts/output_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <utility>

namespace vortelle::hosts {

namespace fs = std::filesystem;

namespace {

platform::Error CannotWrite(const fs::path& target, const std::string& why) {
  return {"cannot write " + target.string() + ": " + why};
}

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "something other than a file";
}

struct Target {
  fs::path path;       // where the finished file goes: the file a symbolic link names
  mode_t mode = 0666;  // the permissions of the file it replaces, else those umask leaves
  bool replaces = false;
};

// What writing `target` means: refused unless it is absent or a regular file, or a symbolic
// link to one.
platform::Result<Target> ResolveTarget(const fs::path& target) {
  // An empty path names no file and is refused before any system call.
  if (target.empty()) return CannotWrite(target, "no file name");
  Target resolved{target};
  struct stat entry {};
  // lstat looks at the entry itself, so a symbolic link is seen as a link rather than followed. An
  // absent entry means a new file with the default mode 0666.
  if (::lstat(target.c_str(), &entry) != 0) {
    if (errno == ENOENT) return resolved;
    return CannotWrite(target, std::strerror(errno));
  }
  if (S_ISLNK(entry.st_mode)) {
    // stat follows the link and overwrites entry with what the link names, so the regular-file
    // check below is made on the link's target; a dangling link fails here.
    if (::stat(target.c_str(), &entry) != 0) {
      return CannotWrite(target, "it is a symbolic link to nothing that can be written (" +
                                     std::string(std::strerror(errno)) + ")");
    }
    std::error_code ec;
    // The canonical path is where the temporary file is made and what it is renamed to, so the
    // rename replaces the named file and the link is left in place.
    resolved.path = fs::canonical(target, ec);
    if (ec) return CannotWrite(target, ec.message());
  }
  if (!S_ISREG(entry.st_mode)) {
    return CannotWrite(target,
                       std::string("it is ") + KindOf(entry.st_mode) + ", not a regular file");
  }
  // Only the permission, setuid, setgid and sticky bits are kept; the file-type bits are masked
  // off.
  resolved.mode = entry.st_mode & 07777;
  resolved.replaces = true;
  return resolved;
}

// A new file beside the target, with a name no other file has; its descriptor, or -1 with errno.
int CreateTemporary(const fs::path& target, mode_t mode, fs::path* temporary) {
  // The counter is shared by every call in the process, and the pid separates processes; O_EXCL
  // still decides whether a name is free.
  static unsigned counter = 0;
  const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
  // Up to 100 names are tried. Only EEXIST moves on to the next name; any other error returns at
  // once, with errno set by open.
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Built by appending: g++ 12 at -O3 misreads `"." + std::string` as an overlapping copy.
    std::string name = ".";
    name += target.filename().string();
    name += '.';
    name += std::to_string(::getpid());
    name += '.';
    name += std::to_string(counter++);
    name += ".tmp";
    *temporary = dir / name;
    // O_EXCL makes open fail rather than reuse an existing file, and O_NOFOLLOW refuses a symbolic
    // link under the temporary name. The mode is reduced by umask, which is why Create applies
    // fchmod afterwards.
    const int fd = ::open(temporary->c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

DescriptorBuffer::DescriptorBuffer(int fd) : fd_(fd) {
  // The put area spans the whole array, so overflow is only called once it is full.
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

DescriptorBuffer::int_type DescriptorBuffer::overflow(int_type c) {
  // The full buffer is drained first, and then c becomes the first byte of the emptied buffer.
  // Returning eof makes the ostream set badbit.
  if (!Drain()) return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

int DescriptorBuffer::sync() { return Drain() ? 0 : -1; }

bool DescriptorBuffer::Drain() {
  const char* from = pbase();
  // A partial write resumes where it stopped and EINTR retries. A write of 0 bytes counts as EIO,
  // so the loop cannot spin.
  while (error_ == 0 && from < pptr()) {
    const ssize_t wrote = ::write(fd_, from, static_cast<size_t>(pptr() - from));
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      error_ = wrote < 0 ? errno : EIO;
      break;
    }
    from += wrote;
  }
  // The put area is reset even after an error. Later output then fills the buffer and is dropped
  // by the next Drain instead of being written.
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return error_ == 0;
}

struct AtomicFileWriter::State {
  State(fs::path target_path, fs::path temporary_path, int descriptor)
      : target(std::move(target_path)),
        temporary(std::move(temporary_path)),
        fd(descriptor),
        buffer(descriptor),
        out(&buffer) {}
  ~State() {
    if (fd >= 0) ::close(fd);
    // Only the temporary file, which this writer made, is ever removed.
    if (!committed) ::unlink(temporary.c_str());
  }

  fs::path target;
  fs::path temporary;
  int fd;
  DescriptorBuffer buffer;
  std::ostream out;
  bool committed = false;
};

AtomicFileWriter::AtomicFileWriter(std::unique_ptr<State> state) : state_(std::move(state)) {}
// These are defined here, where State is a complete type, because the std::unique_ptr deleter
// needs it.
AtomicFileWriter::AtomicFileWriter(AtomicFileWriter&&) noexcept = default;
AtomicFileWriter& AtomicFileWriter::operator=(AtomicFileWriter&&) noexcept = default;
AtomicFileWriter::~AtomicFileWriter() = default;

platform::Result<AtomicFileWriter> AtomicFileWriter::Create(const fs::path& target) {
  platform::Result<Target> resolved = ResolveTarget(target);
  if (!resolved) return resolved.error();
  fs::path temporary;
  // The temporary file goes in the same directory as the resolved path, so the later rename stays
  // on one file system.
  const int fd = CreateTemporary(resolved->path, resolved->mode, &temporary);
  if (fd < 0) return CannotWrite(target, std::strerror(errno));
  // The permissions of a replaced file carry over; a new one gets what umask leaves.
  if (resolved->replaces) ::fchmod(fd, resolved->mode);
  return AtomicFileWriter(std::make_unique<State>(resolved->path, temporary, fd));
}

std::ostream& AtomicFileWriter::stream() { return state_->out; }

const fs::path& AtomicFileWriter::temporary_path() const { return state_->temporary; }

void AtomicFileWriter::Write(std::span<const uint8_t> bytes) {
  state_->out.write(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<std::streamsize>(bytes.size()));
}

platform::Result<void> AtomicFileWriter::Commit() {
  State& state = *state_;
  auto fail = [&](int error) { return CannotWrite(state.target, std::strerror(error)); };
  // The flush ends in sync, and so in Drain. The buffer's own errno is reported first; a bad
  // stream without one is reported as EIO.
  state.out.flush();
  if (state.buffer.error() != 0) return fail(state.buffer.error());
  if (!state.out) return fail(EIO);
  // EINVAL means the file cannot be synced, and it is taken as success.
  if (::fsync(state.fd) != 0 && errno != EINVAL) return fail(errno);
  // fd is set to -1 before close, so the destructor never closes it a second time, even when close
  // fails.
  const int fd = std::exchange(state.fd, -1);
  if (::close(fd) != 0) return fail(errno);
  // On failure committed stays false, so the destructor unlinks the temporary file and the target
  // keeps its old contents.
  if (::rename(state.temporary.c_str(), state.target.c_str()) != 0) return fail(errno);
  state.committed = true;
  return {};
}

platform::Result<AtomicFileWriter::Written> AtomicFileWriter::Close() {
  State& state = *state_;
  auto fail = [&](int error) { return CannotWrite(state.target, std::strerror(error)); };
  state.out.flush();
  if (state.buffer.error() != 0) return fail(state.buffer.error());
  if (!state.out) return fail(EIO);
  const int fd = std::exchange(state.fd, -1);
  if (::close(fd) != 0) return fail(errno);
  // From here on the caller owns the temporary file.
  state.committed = true;
  return Written{state.temporary, state.target};
}

namespace {

// Brings the written files to the disk. One sync of each file system they are on where the
// system has it (Linux's syncfs), else one a file.
bool SyncFiles(const std::vector<AtomicFileWriter::Written>& files, int* error) {
#ifdef __linux__
  // Directories are told apart by path, not by file system, so two directories on one file system
  // each get a syncfs.
  std::vector<fs::path> synced;
  for (const AtomicFileWriter::Written& file : files) {
    fs::path dir = file.temporary.parent_path();
    if (std::find(synced.begin(), synced.end(), dir) != synced.end()) continue;
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool ok = fd >= 0 && ::syncfs(fd) == 0;
    *error = errno;
    if (fd >= 0) ::close(fd);
    if (!ok) return false;
    synced.push_back(std::move(dir));
  }
  return true;
#else
  for (const AtomicFileWriter::Written& file : files) {
    const int fd = ::open(file.temporary.c_str(), O_RDONLY | O_CLOEXEC);
    const bool ok = fd >= 0 && (::fsync(fd) == 0 || errno == EINVAL);
    *error = errno;
    if (fd >= 0) ::close(fd);
    if (!ok) return false;
  }
  return true;
#endif
}

// The renames reach the disk with a sync of each directory they were made in.
void SyncDirectories(const std::vector<AtomicFileWriter::Written>& files) {
  // Failing to open or sync a directory is ignored, because the files are already renamed and the
  // commit counts as done.
  std::vector<fs::path> synced;
  for (const AtomicFileWriter::Written& file : files) {
    fs::path dir = file.target.parent_path();
    if (std::find(synced.begin(), synced.end(), dir) != synced.end()) continue;
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
      ::fsync(fd);
      ::close(fd);
    }
    synced.push_back(std::move(dir));
  }
}

}  // namespace

platform::Result<void> AtomicFileSet::Add(const fs::path& target, std::span<const uint8_t> bytes) {
  platform::Result<AtomicFileWriter> out = AtomicFileWriter::Create(target);
  if (!out) return out.error();
  out->Write(bytes);
  platform::Result<AtomicFileWriter::Written> written = out->Close();
  if (!written) return written.error();
  files_.push_back(std::move(*written));
  return {};
}

platform::Result<void> AtomicFileSet::Commit() {
  int error = 0;
  // An empty set commits at once. Every file is synced before the first rename, so no target can
  // name unsynced data.
  if (!files_.empty() && !SyncFiles(files_, &error)) {
    return CannotWrite(files_.front().target, std::strerror(error));
  }
  for (size_t i = 0; i < files_.size(); ++i) {
    if (::rename(files_[i].temporary.c_str(), files_[i].target.c_str()) != 0) {
      error = errno;
      const fs::path failed = files_[i].target;
      // The ones renamed stay; the rest are removed with the set.
      files_.erase(files_.begin(), files_.begin() + static_cast<std::ptrdiff_t>(i));
      return CannotWrite(failed, std::strerror(error));
    }
  }
  SyncDirectories(files_);
  // After the renames the temporary names no longer exist. Clearing the list keeps the
  // destructor's Abandon from unlinking them.
  files_.clear();
  return {};
}

void AtomicFileSet::Abandon() {
  // Failures of unlink are ignored, and the list is emptied either way.
  for (const AtomicFileWriter::Written& file : files_) ::unlink(file.temporary.c_str());
  files_.clear();
}

platform::Result<void> WriteFileSafely(const fs::path& target, std::span<const uint8_t> bytes) {
  platform::Result<AtomicFileWriter> out = AtomicFileWriter::Create(target);
  if (!out) return out.error();
  out->Write(bytes);
  return out->Commit();
}

platform::Result<void> CheckOutputTarget(const fs::path& target) {
  // The writer is destroyed on return and its destructor removes the temporary file, so only the
  // resolving and the creation are tested.
  platform::Result<AtomicFileWriter> out = AtomicFileWriter::Create(target);
  if (!out) return out.error();
  return {};
}

}  // namespace vortelle::hosts
