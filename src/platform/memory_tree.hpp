#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/regular_file.hpp"
#include "platform/result.hpp"

namespace vortelle::platform {

// A show's folder held in memory, as it was read from an archive: folders and files under one
// root. Nothing of it is ever looked for on the disk. The root is a path that names where the
// files came from (the archive's own path, "/home/me/sun.zip"), so that the words of a message
// about a file read as they do for a folder ("not found in /home/me/sun.zip/PICS"). Paths
// handed in and out are that root followed by the names inside, as the DOS services build them;
// a tree has no links, so a path is always its own real path.
class MemoryTree {
 public:
  enum class Kind { None, File, Directory };

  explicit MemoryTree(std::filesystem::path root);

  const std::filesystem::path& Root() const { return root_; }

  // Adds a file at `relative`: '/'-separated names, none of them empty, "." or "..". The folders
  // on its way come with it. Fails, saying why, when a name on the way is a file, or when the
  // path is a folder or a file already.
  Result<void> AddFile(std::string_view relative, std::vector<uint8_t> bytes);
  // Adds a folder (an archive's entry for an empty one), with the folders on its way.
  Result<void> AddDirectory(std::string_view relative);

  Kind KindOf(const std::filesystem::path& path) const;
  // The entry of `directory` that one part of a DOS name names: the exact name if it is there,
  // else the first in sorted order whose name matches case-insensitively, as FindDosEntry
  // chooses on the disk.
  std::optional<std::filesystem::path> Find(const std::filesystem::path& directory,
                                            std::string_view part) const;
  // The names in a folder, sorted; the files only when `files_only`.
  std::vector<std::string> Names(const std::filesystem::path& directory, bool files_only) const;
  // Opens a file for reading. A folder is refused as the disk refuses one ("it is a directory",
  // AccessDenied); a path that is not there is FileNotFound.
  Result<ReadOnlyFile> Open(const std::filesystem::path& path) const;
  // A file's size; none for a folder or a path that is not there.
  std::optional<size_t> FileSize(const std::filesystem::path& path) const;

  // Every file, by its path below the root, sorted.
  std::vector<std::string> Files() const;
  // The bytes of every file together.
  size_t TotalBytes() const { return total_bytes_; }

 private:
  struct Node {
    bool directory = false;
    std::shared_ptr<const std::vector<uint8_t>> bytes;  // a file's
    std::vector<std::string> children;                  // a folder's, sorted
  };
  // The node at a path of the tree, or none.
  const Node* At(const std::filesystem::path& path) const;
  // The folder at `relative`, made with the folders on its way when missing.
  Result<Node*> MakeDirectory(std::string_view relative);

  std::filesystem::path root_;
  // By the path below the root, '/'-separated; "" is the root.
  std::map<std::string, Node, std::less<>> nodes_;
  size_t total_bytes_ = 0;
};

}  // namespace vortelle::platform
