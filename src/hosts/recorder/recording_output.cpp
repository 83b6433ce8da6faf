/*
 * Sends a recording's bytes either through an AtomicFileWriter, which writes at once, or to a
 * descriptor behind a 64 KiB buffer that Flush empties. Write throws RecordingFailed on the first
 * failure. Commit ends a file by giving it its name, and ends a descriptor by flushing it and,
 * when the object owns it, closing it. Abandon, which the destructor also runs, drops whatever has
 * not been written out.
 */
#include "hosts/recorder/recording_output.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <span>
#include <system_error>

#include "hosts/recorder/frame_sink.hpp"
#include "hosts/recorder/interruption.hpp"

namespace vortelle::hosts {

namespace {

constexpr size_t kBufferBytes = 1 << 16;

// Writes all of `size` bytes, going on after short writes and signals other than the ones
// that stop the recording: a write to a program that has stopped reading blocks until one comes.
// Throws RecordingInterrupted.
bool WriteAll(int fd, const uint8_t* data, size_t size) {
  // After a short write, data and size move past the bytes that went, so the loop sends the rest.
  while (size > 0) {
    // This check on each pass lets a noted signal end a write that an interrupted call (EINTR)
    // would otherwise retry.
    StopIfInterrupted();
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Any other error returns false and leaves errno for the caller's message.
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

platform::Result<std::unique_ptr<RecordingOutput>> RecordingOutput::File(
    const std::filesystem::path& target) {
  platform::Result<AtomicFileWriter> writer = AtomicFileWriter::Create(target);
  if (!writer) return writer.error();
  std::unique_ptr<RecordingOutput> out(new RecordingOutput(target.string()));
  out->target_ = target;
  out->file_.emplace(std::move(*writer));
  return out;
}

std::unique_ptr<RecordingOutput> RecordingOutput::StandardOutput() {
  std::unique_ptr<RecordingOutput> out(new RecordingOutput("standard output"));
  // owns_fd_ stays false, so Commit and Abandon leave standard output open.
  out->fd_ = STDOUT_FILENO;
  out->buffer_.reserve(kBufferBytes);
  return out;
}

std::unique_ptr<RecordingOutput> RecordingOutput::Descriptor(int fd, std::string name) {
  std::unique_ptr<RecordingOutput> out(new RecordingOutput(std::move(name)));
  out->fd_ = fd;
  out->owns_fd_ = true;
  out->buffer_.reserve(kBufferBytes);
  return out;
}

// After Commit, file_ is reset and fd_ is -1, so this does nothing.
RecordingOutput::~RecordingOutput() { Abandon(); }

void RecordingOutput::Fail(const std::string& why) const {
  throw RecordingFailed("cannot write " + name_ + ": " + why);
}

std::filesystem::path RecordingOutput::temporary_path() const {
  return file_ ? file_->temporary_path() : std::filesystem::path();
}

void RecordingOutput::Flush() {
  // Does nothing for a file, whose fd_ stays -1, and after the descriptor has been closed.
  if (buffer_.empty() || fd_ < 0) return;
  if (!WriteAll(fd_, buffer_.data(), buffer_.size())) Fail(std::strerror(errno));
  buffer_.clear();
}

void RecordingOutput::Write(const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  bytes_ += size;
  if (file_) {
    file_->Write(std::span<const uint8_t>(bytes, size));
    // The failed stream is committed only to learn its first error; file_ is reset so that nothing
    // touches the writer again.
    if (!file_->stream()) {
      // The writer keeps the first error and says what it was when asked to commit.
      platform::Result<void> committed = file_->Commit();
      file_.reset();
      throw RecordingFailed(committed ? "cannot write " + name_ : committed.error().message);
    }
    return;
  }
  if (fd_ < 0) Fail("the output is closed");
  // With 60000 bytes buffered, a 5000-byte write fits (65000 ≤ 65536), but a 10000-byte write
  // flushes the 60000 first and then buffers the 10000.
  if (buffer_.size() + size <= kBufferBytes) {
    buffer_.insert(buffer_.end(), bytes, bytes + size);
    return;
  }
  Flush();
  // A write of 65536 bytes or more goes straight out after the flush, with no copy into the
  // buffer.
  if (size < kBufferBytes) {
    buffer_.insert(buffer_.end(), bytes, bytes + size);
  } else if (!WriteAll(fd_, bytes, size)) {
    Fail(std::strerror(errno));
  }
}

void RecordingOutput::Commit() {
  if (file_) {
    platform::Result<void> committed = file_->Commit();
    file_.reset();
    if (!committed) throw RecordingFailed(committed.error().message);
    std::error_code ignored;
    // bytes_ takes the committed file's size when it can be read; otherwise it keeps the count of
    // bytes written.
    uintmax_t size = std::filesystem::file_size(target_, ignored);
    if (!ignored) bytes_ = size;
    return;
  }
  Flush();
  if (owns_fd_ && fd_ >= 0) {
    // fd_ is cleared before closing, so a close that throws is not followed by a second close from
    // Abandon.
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) Fail(std::strerror(errno));
  }
  fd_ = -1;
}

void RecordingOutput::Abandon() {
  file_.reset();
  buffer_.clear();
  // Buffered bytes are not flushed first, so they are lost.
  if (owns_fd_ && fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace vortelle::hosts
