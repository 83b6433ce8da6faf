#include "platform/dos.hpp"

#include <algorithm>
#include <cctype>
#include <climits>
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

// A DOS name cut into its parts, each with where it begins in the name as written; "." parts
// and the empty ones of doubled separators are left out. "C:\X" and "\X" start at the root;
// "C:X", as on DOS, in the current directory.
struct NameParts {
  struct Part {
    std::string_view text;
    size_t begin = 0;
  };
  bool from_root = false;
  std::vector<Part> parts;
};

NameParts SplitName(std::string_view name) {
  const auto is_separator = [](char c) { return c == '\\' || c == '/'; };
  size_t start = 0;
  if (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':') {
    start = 2;
  }
  NameParts split;
  split.from_root = start < name.size() && is_separator(name[start]);
  while (start <= name.size()) {
    size_t end = start;
    while (end < name.size() && !is_separator(name[end])) ++end;
    std::string_view part = name.substr(start, end - start);
    if (!part.empty() && part != ".") split.parts.push_back({part, start});
    start = end + 1;
  }
  return split;
}

Error Refusal(const std::string& why) { return {why, DosError::FileNotFound}; }

// A path too long for the system to take is named by its beginning and its length.
std::string TooLong(const fs::path& path) {
  constexpr size_t kShownChars = 40;
  std::string text = path.string();
  if (text.size() > 1 && text.back() == '/') text.pop_back();
  return "the path of the folder " + EscapeUnprintable(text.substr(0, kShownChars)) + "... is " +
         std::to_string(text.size()) + " characters long, more than the system takes (" +
         std::to_string(PATH_MAX - 1) + "): move the show to a folder with a shorter path";
}

// Why a step of a name could not be taken, when the system says why: a folder that cannot be
// read, a loop of symbolic links, a path too long. Nothing for what is simply missing.
std::optional<Error> SystemRefusal(const std::error_code& ec, const fs::path& where) {
  if (ec == std::errc::permission_denied) {
    return Refusal("permission denied: the folder " + EscapeUnprintable(where.string()) +
                   " cannot be read");
  }
  if (ec == std::errc::too_many_symbolic_link_levels) {
    return Refusal("it is a loop of symbolic links");
  }
  if (ec == std::errc::filename_too_long) return Refusal(TooLong(where));
  return std::nullopt;
}

// A part not found in `dir`: missing, as on the PC, unless the folder itself cannot be listed.
Error NotFoundIn(const fs::path& dir) {
  std::error_code ec;
  const fs::directory_iterator listing(dir, ec);
  if (std::optional<Error> refused = SystemRefusal(ec, dir)) return *refused;
  return DosFailure(DosError::FileNotFound);
}

// A name refused, rather than missing, carries its reason in place of the DOS message.
bool IsRefusal(const Error& error) { return error.message != DosErrorMessage(error.dos); }

}  // namespace

std::optional<fs::path> FindDosEntry(const fs::path& directory, std::string_view part) {
  std::error_code ec;
  fs::path exact = directory / std::string(part);
  if (fs::exists(fs::symlink_status(exact, ec))) return exact;
  std::vector<std::string> matches;
  for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (EqualsIgnoringAsciiCase(name, part)) matches.push_back(std::move(name));
  }
  if (matches.empty()) return std::nullopt;
  std::sort(matches.begin(), matches.end());
  return directory / matches.front();
}

std::vector<std::string> RegularFileNames(const fs::path& directory, int most_seen) {
  std::vector<std::string> names;
  std::error_code ec;
  int seen = 0;
  for (fs::directory_iterator it(directory, ec), end; !ec && it != end && ++seen <= most_seen;
       it.increment(ec)) {
    std::error_code type_ec;
    if (it->is_regular_file(type_ec)) names.push_back(it->path().filename().string());
  }
  return names;
}

Dos::Dos(fs::path current_directory, int64_t free_memory, fs::path root, std::ostream* err,
         std::shared_ptr<const MemoryTree> files)
    : err_(err), files_(std::move(files)), total_memory_(free_memory) {
  if (files_) {
    root_ = files_->Root();
    current_directory_ = current_directory.lexically_normal();
    if (!IsBeneath(current_directory_, root_) || !IsDirectory(current_directory_)) {
      current_directory_ = root_;
    }
    return;
  }
  current_directory_ = RealDirectory(current_directory);
  root_ = root.empty() ? current_directory_ : RealDirectory(root);
  if (!IsBeneath(current_directory_, root_)) root_ = current_directory_;
}

bool Dos::IsDirectory(const fs::path& path) const {
  if (files_) return files_->KindOf(path) == MemoryTree::Kind::Directory;
  std::error_code ec;
  return fs::is_directory(path, ec);
}

std::optional<fs::path> Dos::FindEntry(const fs::path& directory, std::string_view part) const {
  return files_ ? files_->Find(directory, part) : FindDosEntry(directory, part);
}

std::vector<std::string> Dos::FileNames(const fs::path& directory, int most_seen) const {
  if (!files_) return RegularFileNames(directory, most_seen);
  std::vector<std::string> names = files_->Names(directory, /*files_only=*/true);
  if (names.size() > static_cast<size_t>(std::max(most_seen, 0))) names.resize(most_seen);
  return names;
}

Result<fs::path> Dos::Step(const fs::path& dir, std::string_view part) const {
  if (part == "..") {
    // `dir` is always a real path, so its parent is the directory above it, as on the PC.
    if (dir == root_) return Refusal("\"..\" climbs above the show's folder " + root_.string());
    return dir.parent_path();
  }
  std::optional<fs::path> entry = FindEntry(dir, part);
  // A folder in memory has no links and no permissions: its paths are real already.
  if (files_) {
    if (!entry) return DosFailure(DosError::FileNotFound);
    return *entry;
  }
  if (!entry) return NotFoundIn(dir);
  std::error_code ec;
  fs::path real = fs::canonical(*entry, ec);
  if (ec) {
    if (std::optional<Error> refused = SystemRefusal(ec, dir)) return *refused;
    // A symbolic link that leads nowhere is as missing as the file it names.
    return DosFailure(DosError::FileNotFound);
  }
  if (!IsBeneath(real, root_)) {
    return Refusal("a symbolic link leads outside the show's folder " + root_.string());
  }
  return real;
}

Result<DosPlace> Dos::PlaceOf(std::string_view name) const {
  if (HasControlCharacters(name)) return Refusal("the name holds control characters");
  const NameParts split = SplitName(name);
  if (split.parts.empty()) return DosFailure(DosError::FileNotFound);
  const fs::path& start = split.from_root ? root_ : current_directory_;
  fs::path dir = start;
  for (size_t i = 0; i + 1 < split.parts.size(); ++i) {
    const NameParts::Part& part = split.parts[i];
    Result<fs::path> next = Step(dir, part.text);
    if (next && IsDirectory(*next)) {
      dir = std::move(*next);
      continue;
    }
    if (!next && IsRefusal(next.error())) return next.error();
    const std::string_view written = name.substr(0, part.begin + part.text.size());
    return Error{"the directory " + EscapeUnprintable(written) + " is not found in " +
                     EscapeUnprintable(start.string()),
                 DosError::PathNotFound};
  }
  const NameParts::Part& last = split.parts.back();
  return DosPlace{std::move(dir), std::string(name.substr(0, last.begin)), std::string(last.text)};
}

Result<fs::path> Dos::Locate(std::string_view name) const {
  Result<DosPlace> place = PlaceOf(name);
  if (!place) {
    // A missing directory is just missing, as on the PC; only a refusal keeps its words.
    if (place.error().dos == DosError::PathNotFound) return DosFailure(DosError::PathNotFound);
    return place.error();
  }
  return Step(place->directory, place->last);
}

Error Dos::Report(std::string_view name, const Error& error) const {
  if (err_ != nullptr && IsRefusal(error)) {
    *err_ << "vortelle: " << EscapeUnprintable(name)
          << " not opened: " << EscapeUnprintable(error.message) << '\n';
  }
  return DosFailure(error.dos);
}

std::optional<std::string> Dos::WhyRefused(std::string_view name) const {
  Result<fs::path> path = Locate(name);
  if (!path) {
    if (IsRefusal(path.error())) return path.error().message;
    return std::nullopt;
  }
  // A file in memory is refused only on the way to it.
  if (files_) return std::nullopt;
  Result<ReadOnlyFile> file = ReadOnlyFile::OpenBeneath(root_, path->lexically_relative(root_));
  if (!file && IsRefusal(file.error())) return file.error().message;
  return std::nullopt;
}

Result<fs::path> Dos::Resolve(std::string_view name) const {
  Result<fs::path> path = Locate(name);
  if (!path) return DosFailure(path.error().dos);
  return path;
}

int32_t Dos::FindFileSize(std::string_view name) const {
  Result<fs::path> path = Locate(name);
  if (!path) return -1;
  uintmax_t size = 0;
  if (files_) {
    const std::optional<size_t> in_memory = files_->FileSize(*path);
    if (!in_memory) return -1;
    size = *in_memory;
  } else {
    std::error_code ec;
    if (!fs::is_regular_file(*path, ec)) return -1;
    size = fs::file_size(*path, ec);
    if (ec) return -1;
  }
  return static_cast<int32_t>(
      std::min<uintmax_t>(size, static_cast<uintmax_t>(std::numeric_limits<int32_t>::max())));
}

Result<ReadOnlyFile> Dos::Open(std::string_view name) const {
  Result<fs::path> path = Locate(name);
  if (!path) return Report(name, path.error());
  Result<ReadOnlyFile> file =
      files_ ? files_->Open(*path)
             : ReadOnlyFile::OpenBeneath(root_, path->lexically_relative(root_));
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
