#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/dos_error.hpp"
#include "platform/result.hpp"

namespace vortelle::platform {

// Memory handed out to the program (picture storage). The block gives its bytes back to the
// free-memory count when it is destroyed, so a show cannot leak emulated memory.
class DosBlock {
 public:
  DosBlock() = default;
  DosBlock(std::vector<uint8_t> bytes, std::shared_ptr<int64_t> in_use);
  DosBlock(DosBlock&& other) noexcept;
  DosBlock& operator=(DosBlock&& other) noexcept;
  DosBlock(const DosBlock&) = delete;
  DosBlock& operator=(const DosBlock&) = delete;
  ~DosBlock();

  std::vector<uint8_t>& bytes() { return bytes_; }
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  size_t size() const { return bytes_.size(); }

 private:
  void Release();
  std::vector<uint8_t> bytes_;
  std::shared_ptr<int64_t> in_use_;
};

// The DOS file and memory services the show uses. Names arrive upper case from the script; on a
// case-sensitive file system each component resolves to the entry whose name matches
// case-insensitively. '\' and '/' both separate directories; a drive letter ("C:") is ignored.
class Dos {
 public:
  // Enough for all ten picture slots holding the largest file a slot takes (65,536 bytes each),
  // with room to spare; a smaller figure from the command line shows the out-of-memory path.
  static constexpr int64_t kDefaultFreeMemory = 10 * 65'536 + 64 * 1024;

  explicit Dos(std::filesystem::path current_directory, int64_t free_memory = kDefaultFreeMemory);

  const std::filesystem::path& CurrentDirectory() const { return current_directory_; }

  // Finds the existing entry a DOS name refers to. A missing last component is FileNotFound, a
  // missing directory on the way PathNotFound. Directories resolve too; callers that want files
  // check.
  Result<std::filesystem::path> Resolve(std::string_view name) const;

  // Find-first with attribute mask 27h: the size of the regular file the name matches, or -1 when
  // the name is empty or matches nothing (directories never match). Sizes above 2 GiB read as
  // the largest signed 32-bit value.
  int32_t FindFileSize(std::string_view name) const;

  // Opens and reads a whole regular file, at most max_bytes of it. A failure carries the DOS
  // error (a directory or an unreadable file is AccessDenied, a missing one FileNotFound or
  // PathNotFound, as DOS would say).
  Result<std::vector<uint8_t>> ReadFile(std::string_view name, size_t max_bytes) const;

  // Free memory for new allocations, in bytes.
  int64_t FreeMemory() const { return total_memory_ - *in_use_; }
  // Takes a zero-filled block; nullopt when it does not fit.
  std::optional<DosBlock> Allocate(size_t bytes);

 private:
  std::filesystem::path current_directory_;
  int64_t total_memory_;
  std::shared_ptr<int64_t> in_use_ = std::make_shared<int64_t>(0);
};

}  // namespace vortelle::platform
