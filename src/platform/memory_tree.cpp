/*
 * Holds a folder read into memory as a map from '/'-separated paths below a root to nodes, with
 * the root itself under the empty key. AddDirectory and AddFile accept only clean paths and create
 * any missing parent folders through MakeDirectory. Each new name is recorded in its parent's
 * children, kept in sorted order. Lookups take a host path, turn it into a key with Below, and
 * find nothing for a path outside the root or not held.
 */
#include "platform/memory_tree.hpp"

#include <algorithm>

#include "platform/text.hpp"

namespace vortelle::platform {

namespace fs = std::filesystem;

namespace {

// The path below the root that `path` names, '/'-separated; none when it lies outside.
std::optional<std::string> Below(const fs::path& root, const fs::path& path) {
  // A path outside the root comes back starting with "..", and one that cannot be related to the
  // root comes back empty. The root itself gives ".", which maps to the root's empty key; root
  // /show and /show/pics/a.pcx give "pics/a.pcx".
  const fs::path relative = path.lexically_relative(root);
  if (relative.empty() || *relative.begin() == "..") return std::nullopt;
  if (relative == ".") return std::string();
  return relative.generic_string();
}

// A top-level name has no slash, so its parent is the root's empty key: "pics/a" gives "pics", "a"
// gives "".
std::string_view Parent(std::string_view relative) {
  const size_t slash = relative.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : relative.substr(0, slash);
}

std::string_view Leaf(std::string_view relative) {
  const size_t slash = relative.rfind('/');
  return slash == std::string_view::npos ? relative : relative.substr(slash + 1);
}

bool IsCleanPath(std::string_view relative) {
  if (relative.empty()) return false;
  size_t start = 0;
  // Looping while start is at most the size lets a trailing slash produce a final empty part. So
  // "a/", "/a", "a//b", "./x" and "../x" are all refused.
  while (start <= relative.size()) {
    size_t end = relative.find('/', start);
    if (end == std::string_view::npos) end = relative.size();
    const std::string_view part = relative.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

void InsertSorted(std::vector<std::string>& names, std::string_view name) {
  // Inserting at upper_bound keeps children in byte order, which the binary search in Find relies
  // on.
  names.insert(std::upper_bound(names.begin(), names.end(), name), std::string(name));
}

}  // namespace

MemoryTree::MemoryTree(fs::path root) : root_(std::move(root)) {
  nodes_.emplace("", Node{true, nullptr, {}});
}

// Recurses towards the root and creates each missing folder: "a/b/c" on an empty tree makes "a",
// then "a/b", then "a/b/c", adding each leaf to its parent. A file at any of those paths stops it
// with an error.
Result<MemoryTree::Node*> MemoryTree::MakeDirectory(std::string_view relative) {
  if (relative.empty()) return &nodes_.find("")->second;
  if (auto it = nodes_.find(relative); it != nodes_.end()) {
    if (!it->second.directory)
      return Error{EscapeUnprintable(relative) + " is a file and a folder"};
    return &it->second;
  }
  Result<Node*> parent = MakeDirectory(Parent(relative));
  if (!parent) return parent.error();
  InsertSorted((*parent)->children, Leaf(relative));
  return &nodes_.emplace(std::string(relative), Node{true, nullptr, {}}).first->second;
}

Result<void> MemoryTree::AddDirectory(std::string_view relative) {
  if (!IsCleanPath(relative)) return Error{EscapeUnprintable(relative) + " is no path in a folder"};
  Result<Node*> made = MakeDirectory(relative);
  if (!made) return made.error();
  return {};
}

Result<void> MemoryTree::AddFile(std::string_view relative, std::vector<uint8_t> bytes) {
  if (!IsCleanPath(relative)) return Error{EscapeUnprintable(relative) + " is no path in a folder"};
  // A file is added once: a path that already holds a file or a folder is refused. A folder added
  // later at a file's path is refused by MakeDirectory.
  if (auto it = nodes_.find(relative); it != nodes_.end()) {
    return Error{EscapeUnprintable(relative) +
                 (it->second.directory ? " is a file and a folder" : " is there twice")};
  }
  Result<Node*> parent = MakeDirectory(Parent(relative));
  if (!parent) return parent.error();
  InsertSorted((*parent)->children, Leaf(relative));
  // Only file contents are counted here; folders add nothing.
  total_bytes_ += bytes.size();
  nodes_.emplace(std::string(relative),
                 Node{false, std::make_shared<const std::vector<uint8_t>>(std::move(bytes)), {}});
  return {};
}

const MemoryTree::Node* MemoryTree::At(const fs::path& path) const {
  const std::optional<std::string> relative = Below(root_, path);
  if (!relative) return nullptr;
  auto it = nodes_.find(*relative);
  return it == nodes_.end() ? nullptr : &it->second;
}

MemoryTree::Kind MemoryTree::KindOf(const fs::path& path) const {
  const Node* node = At(path);
  if (node == nullptr) return Kind::None;
  return node->directory ? Kind::Directory : Kind::File;
}

std::optional<fs::path> MemoryTree::Find(const fs::path& directory, std::string_view part) const {
  const Node* node = At(directory);
  if (node == nullptr || !node->directory) return std::nullopt;
  const auto& names = node->children;
  // An exact name wins. Otherwise the first case-insensitive match in sorted order is taken, so
  // "PHOTO.PCX" finds "Photo.pcx" before "photo.pcx", because upper case sorts first.
  if (std::binary_search(names.begin(), names.end(), part)) return directory / std::string(part);
  for (const std::string& name : names) {
    if (EqualsIgnoringAsciiCase(name, part)) return directory / name;
  }
  return std::nullopt;
}

std::vector<std::string> MemoryTree::Names(const fs::path& directory, bool files_only) const {
  const Node* node = At(directory);
  if (node == nullptr || !node->directory) return {};
  std::vector<std::string> names;
  for (const std::string& name : node->children) {
    // Each child is looked up again by its joined path to drop folders when only files are wanted.
    if (!files_only || KindOf(directory / name) == Kind::File) names.push_back(name);
  }
  return names;
}

Result<ReadOnlyFile> MemoryTree::Open(const fs::path& path) const {
  const Node* node = At(path);
  // Failures carry the DOS error that Dos reports for a missing name or a folder.
  if (node == nullptr) return Error{"no such file", DosError::FileNotFound};
  if (node->directory) return Error{"it is a directory", DosError::AccessDenied};
  return ReadOnlyFile::InMemory(node->bytes);
}

std::optional<size_t> MemoryTree::FileSize(const fs::path& path) const {
  const Node* node = At(path);
  if (node == nullptr || node->directory) return std::nullopt;
  return node->bytes->size();
}

std::vector<std::string> MemoryTree::Files() const {
  std::vector<std::string> files;
  for (const auto& [path, node] : nodes_) {
    // Folders, including the root's empty key, are left out.
    if (!node.directory) files.push_back(path);
  }
  return files;
}

}  // namespace vortelle::platform
