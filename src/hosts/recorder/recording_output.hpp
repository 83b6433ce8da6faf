#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hosts/output_file.hpp"
#include "platform/result.hpp"

namespace vortelle::hosts {

// Where a recording's bytes go: a file, through an AtomicFileWriter, so that it appears under its
// name only once complete; standard output; or a pipe to an encoder. A write that fails throws
// RecordingFailed at once, so a recording onto a full disk stops there rather than at the end.
class RecordingOutput {
 public:
  static platform::Result<std::unique_ptr<RecordingOutput>> File(
      const std::filesystem::path& target);
  static std::unique_ptr<RecordingOutput> StandardOutput();
  // Writes into a descriptor this object then owns, such as the pipe to an encoder.
  static std::unique_ptr<RecordingOutput> Descriptor(int fd, std::string name);

  RecordingOutput(const RecordingOutput&) = delete;
  RecordingOutput& operator=(const RecordingOutput&) = delete;
  // Discards an uncommitted file.
  ~RecordingOutput();

  // Throws RecordingFailed.
  void Write(const void* data, size_t size);
  // Writes out what is buffered; a file gets its name. Throws RecordingFailed.
  void Commit();
  // Stops: an uncommitted file is removed, a descriptor closed.
  void Abandon();

  // The name for messages: the target, or "standard output".
  const std::string& name() const { return name_; }
  // Where a file's bytes are until the commit (empty for the others).
  std::filesystem::path temporary_path() const;
  // Bytes written through Write, or the size of the committed file.
  uint64_t bytes() const { return bytes_; }

 private:
  explicit RecordingOutput(std::string name) : name_(std::move(name)) {}
  void Flush();
  [[noreturn]] void Fail(const std::string& why) const;

  std::string name_;
  std::filesystem::path target_;
  std::optional<AtomicFileWriter> file_;
  int fd_ = -1;
  bool owns_fd_ = false;
  std::vector<uint8_t> buffer_;
  uint64_t bytes_ = 0;
};

}  // namespace vortelle::hosts
