#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/result.hpp"

namespace vortelle::hosts {

// A file that appears under its name only once it is complete. It is written under a hidden
// temporary name in the same directory and renamed over the target at the end, so a recording
// that fails part-way leaves nothing half-written under the user's name. Standard output is
// written as it goes.
class OutputFile {
 public:
  // Makes the temporary file beside `target`.
  static platform::Result<std::unique_ptr<OutputFile>> Create(const std::filesystem::path& target);
  static std::unique_ptr<OutputFile> StandardOutput();
  // Writes into a descriptor this object then owns, such as the pipe to an encoder.
  static std::unique_ptr<OutputFile> Descriptor(int fd, std::string name);

  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // Removes the temporary file unless the output was committed.
  ~OutputFile();

  // Buffered; throws RecordingFailed.
  void Write(const void* data, size_t size);
  // Writes out the buffer, closes the file and gives it its name. Throws RecordingFailed.
  void Commit();
  // Closes and removes the temporary file.
  void Abandon();

  // The name for messages: the target, or "standard output".
  const std::string& name() const { return name_; }
  // Where the data is until Commit, for a program that writes the file itself (empty for
  // standard output).
  const std::filesystem::path& temporary_path() const { return temporary_; }
  // Bytes written through Write, or the size of the committed file.
  uint64_t bytes() const { return bytes_; }

 private:
  OutputFile(int fd, std::filesystem::path target, std::filesystem::path temporary,
             std::string name);
  void Flush();
  [[noreturn]] void Fail(const std::string& why) const;

  int fd_ = -1;
  bool owns_fd_ = true;
  std::filesystem::path target_;
  std::filesystem::path temporary_;  // empty for standard output
  std::string name_;
  std::vector<uint8_t> buffer_;
  uint64_t bytes_ = 0;
  bool done_ = false;
};

// The directory a target would be written in (its parent, or "." for a bare file name).
std::filesystem::path DirectoryOf(const std::filesystem::path& target);

}  // namespace vortelle::hosts
