#pragma once

// The files a tool is told to read. Only regular files are read: opening never blocks, so a
// named pipe, a device or a socket is refused before anything is read from it, as the player
// refuses them in a show.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/result.hpp"

namespace vortelle::tools {

// An open regular file; closed with the object.
class InputFile {
 public:
  InputFile() = default;
  InputFile(InputFile&& other) noexcept;
  InputFile& operator=(InputFile&& other) noexcept;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  // Opens `path` (symbolic links followed) if it is a regular file. The error says why not in
  // words: "no such file", "a named pipe, not a regular file", the system's reason.
  static platform::Result<InputFile> Open(const std::filesystem::path& path);

  int descriptor() const { return fd_; }
  // The file's size in bytes as it stands.
  platform::Result<uint64_t> Size() const;
  // The whole content of the file, from where it stands, if it is at most `largest` bytes.
  platform::Result<std::vector<uint8_t>> ReadAll(uint64_t largest);
  // Gives up the descriptor to a new owner.
  int Release();

 private:
  explicit InputFile(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// The whole content of a regular file of at most `largest` bytes.
platform::Result<std::vector<uint8_t>> ReadInputFile(const std::filesystem::path& path,
                                                     uint64_t largest);

}  // namespace vortelle::tools
