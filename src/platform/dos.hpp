#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string_view>
#include <vector>

#include "platform/dos_error.hpp"
#include "platform/regular_file.hpp"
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
// case-insensitively. '\' and '/' both separate directories.
//
// The emulated PC has one drive, rooted at a directory of the host (the show's own, unless the
// command line names a wider one), as an emulator mounts a folder as drive C:. A name with a
// drive letter and a '\' after it, or with a leading '\', starts at that root; ".." stops at it;
// a symbolic link that leads out of it is not followed. A name that would leave the root, or
// that holds control characters, is not found, and the reason goes to the error stream. Only
// regular files are ever opened: a pipe, a device or a socket is not found either.
class Dos {
 public:
  // Enough for all ten picture slots holding the largest file a slot takes (65,536 bytes each),
  // with room to spare; a smaller figure from the command line shows the out-of-memory path.
  static constexpr int64_t kDefaultFreeMemory = 10 * 65'536 + 64 * 1024;
  // The free-memory figure is a signed 32-bit number on the emulated PC.
  static constexpr int64_t kLargestFreeMemory = 0x7FFF'FFFF;

  // `root` empty: the current directory is the root. A root that does not hold the current
  // directory is replaced by the current directory. `err` (none: quiet) hears why a name was
  // refused.
  explicit Dos(std::filesystem::path current_directory, int64_t free_memory = kDefaultFreeMemory,
               std::filesystem::path root = {}, std::ostream* err = nullptr);

  const std::filesystem::path& CurrentDirectory() const { return current_directory_; }
  const std::filesystem::path& Root() const { return root_; }

  // Finds the existing entry a DOS name refers to: its real path, inside the root. A missing last
  // component is FileNotFound, a missing directory on the way PathNotFound; a name that would
  // leave the root is FileNotFound. Directories resolve too; callers that want files check.
  Result<std::filesystem::path> Resolve(std::string_view name) const;

  // Opens the regular file a DOS name refers to. Failures as ReadFile's.
  Result<ReadOnlyFile> Open(std::string_view name) const;

  // Find-first with attribute mask 27h: the size of the regular file the name matches, or -1 when
  // the name is empty or matches nothing (directories never match). Sizes above 2 GiB read as
  // the largest signed 32-bit value.
  int32_t FindFileSize(std::string_view name) const;

  // Opens and reads a whole regular file, at most max_bytes of it. A failure carries the DOS
  // error (a directory or an unreadable file is AccessDenied, a missing one FileNotFound or
  // PathNotFound, as DOS would say; so is a name refused for leaving the root or for naming
  // something other than a regular file).
  Result<std::vector<uint8_t>> ReadFile(std::string_view name, size_t max_bytes) const;

  // Free memory for new allocations, in bytes.
  int64_t FreeMemory() const { return total_memory_ - *in_use_; }
  // Takes a zero-filled block; nullopt when it does not fit.
  std::optional<DosBlock> Allocate(size_t bytes);

 private:
  // Resolve, with the reason in the message when the name was refused rather than missing.
  Result<std::filesystem::path> Locate(std::string_view name) const;
  // The DOS failure for an error of Locate or of opening; tells err_ the reason of a refusal.
  Error Report(std::string_view name, const Error& error) const;

  std::filesystem::path current_directory_;
  std::filesystem::path root_;
  std::ostream* err_ = nullptr;
  int64_t total_memory_;
  std::shared_ptr<int64_t> in_use_ = std::make_shared<int64_t>(0);
};

}  // namespace vortelle::platform
