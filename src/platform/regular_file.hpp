#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

#include "platform/result.hpp"

namespace vortelle::platform {

// A regular file open for reading. Opening never blocks: a named pipe, a device or a socket is
// refused before anything is read from it, so a show made of such entries cannot stall the
// player or reach a device.
class ReadOnlyFile {
 public:
  ReadOnlyFile() = default;
  ReadOnlyFile(ReadOnlyFile&& other) noexcept;
  ReadOnlyFile& operator=(ReadOnlyFile&& other) noexcept;
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  ~ReadOnlyFile();

  // Opens `relative` beneath the directory `root`: no step of the way, symbolic links included,
  // may lead out of it. `relative` must not be absolute. The error's message says why in words
  // ("not a regular file", "outside ...", the system's reason); its DOS error is AccessDenied
  // for a file that exists but cannot be read and FileNotFound for the rest.
  static Result<ReadOnlyFile> OpenBeneath(const std::filesystem::path& root,
                                          const std::filesystem::path& relative);

  // A file held in memory (a show read from an archive), read as a file on the disk is.
  static ReadOnlyFile InMemory(std::shared_ptr<const std::vector<uint8_t>> bytes);

  // Reads up to bytes.size() bytes; fewer only at the end of the file. Fails on a read error.
  Result<size_t> Read(std::span<uint8_t> bytes);

 private:
  explicit ReadOnlyFile(int fd) : fd_(fd) {}
  void Close();
  int fd_ = -1;
  std::shared_ptr<const std::vector<uint8_t>> memory_;  // in place of fd_
  size_t memory_read_ = 0;
};

}  // namespace vortelle::platform
