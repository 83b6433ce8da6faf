#include "platform/dos.hpp"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <limits>
#include <system_error>

#include "platform/text.hpp"

namespace vortelle::platform {

namespace fs = std::filesystem;

const char* DosErrorMessage(DosError error) {
  switch (error) {
    case DosError::None:
      return "";
    case DosError::FileNotFound:
      return "File not found";
    case DosError::PathNotFound:
      return "Path not found";
    case DosError::AccessDenied:
      return "Path/File access error";
  }
  return "";
}

DosBlock::DosBlock(std::vector<uint8_t> bytes, std::shared_ptr<int64_t> in_use)
    : bytes_(std::move(bytes)), in_use_(std::move(in_use)) {
  if (in_use_) *in_use_ += static_cast<int64_t>(bytes_.size());
}

DosBlock::DosBlock(DosBlock&& other) noexcept
    : bytes_(std::move(other.bytes_)), in_use_(std::move(other.in_use_)) {
  other.bytes_.clear();
}

DosBlock& DosBlock::operator=(DosBlock&& other) noexcept {
  if (this != &other) {
    Release();
    bytes_ = std::move(other.bytes_);
    in_use_ = std::move(other.in_use_);
    other.bytes_.clear();
  }
  return *this;
}

DosBlock::~DosBlock() { Release(); }

void DosBlock::Release() {
  if (in_use_) *in_use_ -= static_cast<int64_t>(bytes_.size());
  in_use_.reset();
  bytes_.clear();
}

Dos::Dos(fs::path current_directory, int64_t free_memory)
    : current_directory_(std::move(current_directory)), total_memory_(free_memory) {}

namespace {

// The entry of `dir` named `component`: the exact name if it exists, else the first entry in
// directory order whose name matches case-insensitively (sorted, so the choice is stable).
std::optional<fs::path> FindEntry(const fs::path& dir, std::string_view component) {
  std::error_code ec;
  fs::path exact = dir / std::string(component);
  if (fs::exists(fs::symlink_status(exact, ec))) return exact;
  std::vector<std::string> matches;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (EqualsIgnoringAsciiCase(name, component)) matches.push_back(std::move(name));
  }
  if (matches.empty()) return std::nullopt;
  std::sort(matches.begin(), matches.end());
  return dir / matches.front();
}

}  // namespace

Result<fs::path> Dos::Resolve(std::string_view name) const {
  if (name.empty()) return DosFailure(DosError::FileNotFound);
  std::string text(name);
  if (text.size() >= 2 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':') {
    text.erase(0, 2);
  }
  std::replace(text.begin(), text.end(), '\\', '/');
  fs::path dir = current_directory_;
  if (!text.empty() && text.front() == '/') dir = "/";

  std::vector<std::string> components;
  size_t start = 0;
  while (start <= text.size()) {
    size_t slash = text.find('/', start);
    if (slash == std::string::npos) slash = text.size();
    std::string part = text.substr(start, slash - start);
    if (!part.empty() && part != ".") components.push_back(part);
    start = slash + 1;
  }
  if (components.empty()) return DosFailure(DosError::FileNotFound);

  std::error_code ec;
  for (size_t i = 0; i < components.size(); ++i) {
    bool last = i + 1 == components.size();
    if (components[i] == "..") {
      // Appended rather than taken off the path: the parent of "." or of "dir/" is not what
      // parent_path() gives.
      dir /= "..";
      if (last) return dir;
      continue;
    }
    std::optional<fs::path> entry = FindEntry(dir, components[i]);
    if (!entry) return DosFailure(last ? DosError::FileNotFound : DosError::PathNotFound);
    if (last) return *entry;
    if (!fs::is_directory(*entry, ec)) return DosFailure(DosError::PathNotFound);
    dir = *entry;
  }
  return DosFailure(DosError::FileNotFound);
}

int32_t Dos::FindFileSize(std::string_view name) const {
  Result<fs::path> path = Resolve(name);
  if (!path) return -1;
  std::error_code ec;
  if (!fs::is_regular_file(*path, ec)) return -1;
  uintmax_t size = fs::file_size(*path, ec);
  if (ec) return -1;
  return static_cast<int32_t>(
      std::min<uintmax_t>(size, static_cast<uintmax_t>(std::numeric_limits<int32_t>::max())));
}

Result<std::vector<uint8_t>> Dos::ReadFile(std::string_view name, size_t max_bytes) const {
  Result<fs::path> path = Resolve(name);
  if (!path) return path.error();
  std::error_code ec;
  if (fs::is_directory(*path, ec)) return DosFailure(DosError::AccessDenied);
  std::ifstream in(*path, std::ios::binary);
  if (!in) return DosFailure(DosError::AccessDenied);
  std::vector<uint8_t> bytes;
  constexpr size_t kChunk = 64 * 1024;
  while (bytes.size() < max_bytes) {
    size_t want = std::min(kChunk, max_bytes - bytes.size());
    size_t old = bytes.size();
    bytes.resize(old + want);
    in.read(reinterpret_cast<char*>(bytes.data() + old), static_cast<std::streamsize>(want));
    bytes.resize(old + static_cast<size_t>(in.gcount()));
    if (!in) break;
  }
  return bytes;
}

std::optional<DosBlock> Dos::Allocate(size_t bytes) {
  if (static_cast<int64_t>(bytes) > FreeMemory()) return std::nullopt;
  return DosBlock(std::vector<uint8_t>(bytes, 0), in_use_);
}

}  // namespace vortelle::platform
