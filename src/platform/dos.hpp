#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_error.hpp"
#include "platform/memory_tree.hpp"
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

// The entry of `directory` that one part of a DOS name names: the exact name if it exists, else
// the first, in sorted order, whose name matches case-insensitively (so the choice is stable);
// none when no entry matches. A symbolic link is the entry itself, not followed.
std::optional<std::filesystem::path> FindDosEntry(const std::filesystem::path& directory,
                                                  std::string_view part);

// The names of the regular files among the first `most_seen` entries of `directory`, in the
// order the host lists them; links are followed to see what they lead to.
std::vector<std::string> RegularFileNames(const std::filesystem::path& directory, int most_seen);

// Where a DOS name's last part is looked up: the directory its leading parts lead to, and the
// two halves of the name as written. "C:\PICS\PHOTO.PCX" is {root/Pics, "C:\PICS\",
// "PHOTO.PCX"}.
struct DosPlace {
  std::filesystem::path directory;  // real, and inside the drive's root
  std::string leading;              // the name up to its last part
  std::string last;                 // the last part, which may be ".."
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
//
// The drive may instead hold a folder read into memory (a show read from an archive): the same
// names reach the same files by the same rules, and nothing on the disk is read.
class Dos {
 public:
  // Enough for all ten picture slots holding the largest file a slot takes (65,536 bytes each),
  // with room to spare; a smaller figure from the command line shows the out-of-memory path.
  static constexpr int64_t kDefaultFreeMemory = 10 * 65'536 + 64 * 1024;
  // The free-memory figure is a signed 32-bit number on the emulated PC.
  static constexpr int64_t kLargestFreeMemory = 0x7FFF'FFFF;

  // `root` empty: the current directory is the root. A root that does not hold the current
  // directory is replaced by the current directory. `err` (none: quiet) hears why a name was
  // refused. With `files`, the drive holds them: `root` is ignored, the root is files->Root(),
  // and `current_directory` a folder below it.
  explicit Dos(std::filesystem::path current_directory, int64_t free_memory = kDefaultFreeMemory,
               std::filesystem::path root = {}, std::ostream* err = nullptr,
               std::shared_ptr<const MemoryTree> files = nullptr);

  const std::filesystem::path& CurrentDirectory() const { return current_directory_; }
  const std::filesystem::path& Root() const { return root_; }

  // Finds the existing entry a DOS name refers to: its real path, inside the root. A missing last
  // component is FileNotFound, a missing directory on the way PathNotFound; a name that would
  // leave the root is FileNotFound. Directories resolve too; callers that want files check.
  Result<std::filesystem::path> Resolve(std::string_view name) const;

  // The directory in which a name's last part is looked up, by the rule Resolve follows. A
  // missing directory on the way is PathNotFound, with a message that names it as the name
  // writes it and the directory the name starts from, the root or the current one ("the
  // directory C:\PICS is not found in /home/me/show"), never a place outside the root. A name
  // refused on the way is FileNotFound with the reason, as Open tells it; a name with no last
  // part ("", "\", "C:") is FileNotFound.
  Result<DosPlace> PlaceOf(std::string_view name) const;

  // What the drive holds, for the words about a file that is not there: whether a path Resolve
  // or PlaceOf gave is a directory, the entry of such a directory that one part of a name
  // names (as FindDosEntry), and the RegularFileNames of one.
  bool IsDirectory(const std::filesystem::path& path) const;
  std::optional<std::filesystem::path> FindEntry(const std::filesystem::path& directory,
                                                 std::string_view part) const;
  std::vector<std::string> FileNames(const std::filesystem::path& directory, int most_seen) const;
  // Why a name is refused rather than missing, in the words the error stream hears when it is
  // opened ("a symbolic link leads outside the show's folder ...", "it is a device, not a
  // regular file", "permission denied: the folder ... cannot be read", "it is a loop of
  // symbolic links"); nothing for a name that is missing or can be opened. Says nothing to the
  // error stream itself.
  std::optional<std::string> WhyRefused(std::string_view name) const;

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
  // One part of a name, looked up from the real directory `dir`: the real path of the entry it
  // names, inside the root. Missing is FileNotFound; refused, FileNotFound with the reason.
  Result<std::filesystem::path> Step(const std::filesystem::path& dir, std::string_view part) const;
  // The DOS failure for an error of Locate or of opening; tells err_ the reason of a refusal.
  Error Report(std::string_view name, const Error& error) const;

  std::filesystem::path current_directory_;
  std::filesystem::path root_;
  std::ostream* err_ = nullptr;
  std::shared_ptr<const MemoryTree> files_;  // none: the drive is a folder of the disk
  int64_t total_memory_;
  std::shared_ptr<int64_t> in_use_ = std::make_shared<int64_t>(0);
};

}  // namespace vortelle::platform
