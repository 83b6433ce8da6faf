#include "platform/dos.hpp"

#include <algorithm>
#include <cctype>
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

namespace {

// The real, absolute form of a directory; the absolute one when it does not exist.
fs::path RealDirectory(const fs::path& dir) {
  std::error_code ec;
  fs::path real = fs::canonical(dir, ec);
  if (ec) real = fs::absolute(dir, ec).lexically_normal();
  return real;
}

bool IsBeneath(const fs::path& path, const fs::path& root) {
  auto p = path.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++p) {
    if (r->empty()) continue;  // the empty last element of a root with a trailing separator
    if (p == path.end() || *p != *r) return false;
  }
  return true;
}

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

Error Refusal(const std::string& why) { return {why, DosError::FileNotFound}; }

}  // namespace

Dos::Dos(fs::path current_directory, int64_t free_memory, fs::path root, std::ostream* err)
    : current_directory_(RealDirectory(current_directory)),
      root_(root.empty() ? current_directory_ : RealDirectory(root)),
      err_(err),
      total_memory_(free_memory) {
  if (!IsBeneath(current_directory_, root_)) root_ = current_directory_;
}

Result<fs::path> Dos::Locate(std::string_view name) const {
  if (name.empty()) return DosFailure(DosError::FileNotFound);
  if (HasControlCharacters(name)) return Refusal("the name holds control characters");
  std::string text(name);
  if (text.size() >= 2 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':') {
    text.erase(0, 2);
  }
  std::replace(text.begin(), text.end(), '\\', '/');
  // "C:\X" and "\X" start at the root; "C:X", as on DOS, in the current directory.
  const bool from_root = !text.empty() && text.front() == '/';
  fs::path dir = from_root ? root_ : current_directory_;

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
      // `dir` is always a real path, so its parent is the directory above it, as on the PC.
      if (dir == root_) return Refusal("\"..\" climbs above the show's folder " + root_.string());
      dir = dir.parent_path();
      if (last) return dir;
      continue;
    }
    std::optional<fs::path> entry = FindEntry(dir, components[i]);
    if (!entry) return DosFailure(last ? DosError::FileNotFound : DosError::PathNotFound);
    fs::path real = fs::canonical(*entry, ec);
    // A symbolic link that leads nowhere is as missing as the file it names.
    if (ec) return DosFailure(last ? DosError::FileNotFound : DosError::PathNotFound);
    if (!IsBeneath(real, root_)) {
      return Refusal("a symbolic link leads outside the show's folder " + root_.string());
    }
    if (last) return real;
    if (!fs::is_directory(real, ec)) return DosFailure(DosError::PathNotFound);
    dir = std::move(real);
  }
  return DosFailure(DosError::FileNotFound);
}

Error Dos::Report(std::string_view name, const Error& error) const {
  if (err_ != nullptr && error.message != DosErrorMessage(error.dos)) {
    *err_ << "vortelle: " << EscapeUnprintable(name) << " not opened: " << error.message << '\n';
  }
  return DosFailure(error.dos);
}

Result<fs::path> Dos::Resolve(std::string_view name) const {
  Result<fs::path> path = Locate(name);
  if (!path) return DosFailure(path.error().dos);
  return path;
}

int32_t Dos::FindFileSize(std::string_view name) const {
  Result<fs::path> path = Locate(name);
  if (!path) return -1;
  std::error_code ec;
  if (!fs::is_regular_file(*path, ec)) return -1;
  uintmax_t size = fs::file_size(*path, ec);
  if (ec) return -1;
  return static_cast<int32_t>(
      std::min<uintmax_t>(size, static_cast<uintmax_t>(std::numeric_limits<int32_t>::max())));
}

Result<ReadOnlyFile> Dos::Open(std::string_view name) const {
  Result<fs::path> path = Locate(name);
  if (!path) return Report(name, path.error());
  Result<ReadOnlyFile> file = ReadOnlyFile::OpenBeneath(root_, path->lexically_relative(root_));
  if (!file) return Report(name, file.error());
  return file;
}

Result<std::vector<uint8_t>> Dos::ReadFile(std::string_view name, size_t max_bytes) const {
  Result<ReadOnlyFile> file = Open(name);
  if (!file) return file.error();
  std::vector<uint8_t> bytes;
  constexpr size_t kChunk = 64 * 1024;
  while (bytes.size() < max_bytes) {
    size_t want = std::min(kChunk, max_bytes - bytes.size());
    size_t old = bytes.size();
    bytes.resize(old + want);
    Result<size_t> got = file->Read({bytes.data() + old, want});
    if (!got) return Report(name, got.error());
    bytes.resize(old + *got);
    if (*got < want) break;
  }
  return bytes;
}

std::optional<DosBlock> Dos::Allocate(size_t bytes) {
  if (static_cast<int64_t>(bytes) > FreeMemory()) return std::nullopt;
  return DosBlock(std::vector<uint8_t>(bytes, 0), in_use_);
}

}  // namespace vortelle::platform
