#include "app/show_zip.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/text.hpp"

namespace vortelle::app {

namespace fs = std::filesystem;

namespace {

// Bit 0 of an entry's general purpose flags: its bytes are encrypted.
constexpr unsigned long kEncryptedFlag = 1;
constexpr unsigned long kStored = 0;
constexpr unsigned long kDeflated = Z_DEFLATED;
// A zip archive's entry name is at most 65,535 bytes.
constexpr size_t kLongestEntryName = 65'535;

std::string MiB(size_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

// The archive's bytes, read by the zip library through these functions as if they were a file.
struct MemoryFile {
  std::span<const uint8_t> bytes;
  uint64_t at = 0;
};

voidpf ZCALLBACK OpenMemory(voidpf opaque, const void* /*name*/, int /*mode*/) { return opaque; }

uLong ZCALLBACK ReadMemory(voidpf /*opaque*/, voidpf stream, void* buffer, uLong size) {
  auto* file = static_cast<MemoryFile*>(stream);
  const uint64_t left = file->at < file->bytes.size() ? file->bytes.size() - file->at : 0;
  const uLong got = static_cast<uLong>(std::min<uint64_t>(size, left));
  std::memcpy(buffer, file->bytes.data() + file->at, got);
  file->at += got;
  return got;
}

uLong ZCALLBACK WriteMemory(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK TellMemory(voidpf /*opaque*/, voidpf stream) {
  return static_cast<MemoryFile*>(stream)->at;
}

long ZCALLBACK SeekMemory(voidpf /*opaque*/, voidpf stream, ZPOS64_T offset, int origin) {
  auto* file = static_cast<MemoryFile*>(stream);
  uint64_t base = 0;
  if (origin == ZLIB_FILEFUNC_SEEK_CUR) base = file->at;
  if (origin == ZLIB_FILEFUNC_SEEK_END) base = file->bytes.size();
  if (offset > file->bytes.size() || base + offset > file->bytes.size()) return -1;
  file->at = base + offset;
  return 0;
}

int ZCALLBACK CloseMemory(voidpf, voidpf) { return 0; }
int ZCALLBACK MemoryError(voidpf, voidpf) { return 0; }

// An open archive, closed when it goes.
class Archive {
 public:
  explicit Archive(std::span<const uint8_t> bytes) : file_{bytes, 0} {
    zlib_filefunc64_def functions{OpenMemory, ReadMemory,  WriteMemory, TellMemory,
                                  SeekMemory, CloseMemory, MemoryError, &file_};
    handle_ = unzOpen2_64("", &functions);
  }
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;
  ~Archive() {
    if (handle_ != nullptr) unzClose(handle_);
  }
  unzFile get() const { return handle_; }

 private:
  MemoryFile file_;
  unzFile handle_ = nullptr;
};

// An entry's name as a path in the show's folder: '/' between its parts, '\' read as '/', empty
// and "." parts dropped. Why it is left out instead, when it is.
struct EntryPath {
  std::string path;  // empty: nothing (a name of only separators and "." parts)
  std::string refused;
};

EntryPath PathOfEntry(std::string_view name) {
  std::string raw(name);
  std::replace(raw.begin(), raw.end(), '\\', '/');
  if (raw.starts_with('/') ||
      (raw.size() >= 2 && std::isalpha(static_cast<unsigned char>(raw[0])) && raw[1] == ':')) {
    return {{}, "its name is absolute"};
  }
  if (platform::HasControlCharacters(raw)) return {{}, "its name holds control characters"};
  std::string path;
  size_t start = 0;
  while (start <= raw.size()) {
    size_t end = raw.find('/', start);
    if (end == std::string::npos) end = raw.size();
    const std::string_view part = std::string_view(raw).substr(start, end - start);
    if (part == "..") return {{}, "its name climbs out of the show's folder"};
    if (!part.empty() && part != ".") {
      if (!path.empty()) path += '/';
      path += part;
    }
    start = end + 1;
  }
  return {path, {}};
}

// One entry as the central directory gives it, and where the library found it.
struct Entry {
  std::string name;  // as written in the archive
  unz_file_info64 info{};
  unz64_file_pos position{};
};

platform::Result<std::vector<Entry>> ListEntries(unzFile zip, const ZipLimits& limits) {
  std::vector<Entry> entries;
  std::vector<char> name(kLongestEntryName + 1);
  for (int status = unzGoToFirstFile(zip); status != UNZ_END_OF_LIST_OF_FILE;
       status = unzGoToNextFile(zip)) {
    if (status != UNZ_OK) return platform::Error{"its list of entries is damaged"};
    if (entries.size() == limits.most_entries) {
      return platform::Error{"it holds more than " + std::to_string(limits.most_entries) +
                             " entries"};
    }
    Entry entry;
    if (unzGetCurrentFileInfo64(zip, &entry.info, name.data(), name.size(), nullptr, 0, nullptr,
                                0) != UNZ_OK ||
        unzGetFilePos64(zip, &entry.position) != UNZ_OK) {
      return platform::Error{"its list of entries is damaged"};
    }
    entry.name.assign(name.data(), std::min<size_t>(entry.info.size_filename, kLongestEntryName));
    entries.push_back(std::move(entry));
  }
  return entries;
}

// Where the compressed bytes of each entry lie in the archive. No two entries of a true archive
// share a byte; an archive whose entries overlap is built to inflate one small piece of data
// over and over, and is refused before anything is inflated.
platform::Result<void> CheckNoOverlaps(unzFile zip, const std::vector<Entry>& entries) {
  struct Extent {
    uint64_t begin = 0;
    uint64_t end = 0;
    const std::string* name = nullptr;
  };
  std::vector<Extent> extents;
  for (const Entry& entry : entries) {
    if (entry.info.compressed_size == 0) continue;
    unz64_file_pos position = entry.position;
    if (unzGoToFilePos64(zip, &position) != UNZ_OK || unzOpenCurrentFile(zip) != UNZ_OK) {
      continue;  // said when the entry is read
    }
    const uint64_t begin = unzGetCurrentFileZStreamPos64(zip);
    unzCloseCurrentFile(zip);
    extents.push_back({begin, begin + entry.info.compressed_size, &entry.name});
  }
  std::sort(extents.begin(), extents.end(),
            [](const Extent& a, const Extent& b) { return a.begin < b.begin; });
  for (size_t i = 1; i < extents.size(); ++i) {
    const Extent& before = extents[i - 1];
    if (extents[i].begin < before.end) {
      return platform::Error{"the entries " + platform::EscapeUnprintable(*before.name) + " and " +
                             platform::EscapeUnprintable(*extents[i].name) +
                             " overlap: they share their bytes, as only an archive made to "
                             "inflate far past its size does"};
    }
  }
  return {};
}

// Why an entry is left out before it is inflated, or nothing.
std::optional<std::string> RefusedBeforeReading(const Entry& entry, const ZipLimits& limits) {
  if (entry.info.flag & kEncryptedFlag) return "it is encrypted";
  const unsigned long method = entry.info.compression_method;
  if (method != kStored && method != kDeflated) {
    return "it is compressed in a way the reader does not know (method " + std::to_string(method) +
           ")";
  }
  if (entry.info.uncompressed_size > limits.most_entry_bytes) {
    return "it inflates to more than " + MiB(limits.most_entry_bytes);
  }
  return std::nullopt;
}

// The entry's bytes, inflated up to one byte past the limit of one entry; none, with why, when it
// is damaged.
platform::Result<std::vector<uint8_t>> Inflate(unzFile zip, const Entry& entry,
                                               const ZipLimits& limits) {
  const std::string damaged = platform::EscapeUnprintable(entry.name) + " is damaged";
  unz64_file_pos position = entry.position;
  if (unzGoToFilePos64(zip, &position) != UNZ_OK || unzOpenCurrentFile(zip) != UNZ_OK) {
    return platform::Error{damaged};
  }
  std::vector<uint8_t> bytes;
  std::array<uint8_t, 64 * 1024> chunk{};
  int got = 0;
  while (bytes.size() <= limits.most_entry_bytes &&
         (got = unzReadCurrentFile(zip, chunk.data(), chunk.size())) > 0) {
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + got);
  }
  const bool whole = bytes.size() <= limits.most_entry_bytes;
  // Closing after the last byte compares the check sum.
  const int closed = unzCloseCurrentFile(zip);
  if (got < 0 || (whole && closed != UNZ_OK)) return platform::Error{damaged};
  return bytes;
}

platform::Result<void> AddEntry(unzFile zip, const Entry& entry, const ZipLimits& limits,
                                ShowZip& show) {
  const EntryPath path = PathOfEntry(entry.name);
  auto leave_out = [&](const std::string& why) {
    show.left_out.push_back(platform::EscapeUnprintable(entry.name) + ": " + why);
  };
  if (!path.refused.empty()) {
    leave_out(path.refused);
    return {};
  }
  if (path.path.empty()) return {};
  const bool folder = entry.name.ends_with('/') || entry.name.ends_with('\\');
  if (folder) return show.files->AddDirectory(path.path);
  if (std::optional<std::string> why = RefusedBeforeReading(entry, limits)) {
    leave_out(*why);
    return {};
  }
  platform::Result<std::vector<uint8_t>> bytes = Inflate(zip, entry, limits);
  if (!bytes) return bytes.error();
  if (bytes->size() > limits.most_entry_bytes) {
    leave_out("it inflates to more than " + MiB(limits.most_entry_bytes));
    return {};
  }
  if (show.files->TotalBytes() + bytes->size() > limits.most_total_bytes) {
    return platform::Error{"its files inflate to more than " + MiB(limits.most_total_bytes)};
  }
  return show.files->AddFile(path.path, std::move(*bytes));
}

}  // namespace

platform::Result<ShowZip> ReadShowZip(std::span<const uint8_t> bytes, fs::path root,
                                      const ZipLimits& limits) {
  Archive archive(bytes);
  if (archive.get() == nullptr) return platform::Error{"it is not a zip archive"};
  platform::Result<std::vector<Entry>> entries = ListEntries(archive.get(), limits);
  if (!entries) return entries.error();
  VORTELLE_TRY(CheckNoOverlaps(archive.get(), *entries));
  ShowZip show{std::make_shared<platform::MemoryTree>(std::move(root)), {}};
  for (const Entry& entry : *entries) {
    VORTELLE_TRY(AddEntry(archive.get(), entry, limits, show));
  }
  return show;
}

platform::Result<ShowZip> ReadShowZipFile(const fs::path& path, const ZipLimits& limits) {
  // Opened without waiting: a named pipe given for an archive would wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return platform::Error{std::strerror(errno)};
  std::vector<uint8_t> bytes;
  struct stat seen {};
  std::string why;
  if (::fstat(fd, &seen) != 0) {
    why = std::strerror(errno);
  } else if (!S_ISREG(seen.st_mode)) {
    why = "it is not a regular file";
  } else if (static_cast<uint64_t>(seen.st_size) > limits.most_archive_bytes) {
    why = "it is larger than " + MiB(limits.most_archive_bytes);
  } else {
    bytes.resize(static_cast<size_t>(seen.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      done += static_cast<size_t>(got);
    }
    if (done < bytes.size()) why = "it cannot be read";
  }
  ::close(fd);
  if (!why.empty()) return platform::Error{why};
  std::error_code ec;
  fs::path root = fs::absolute(path, ec);
  return ReadShowZip(bytes, ec ? path : root.lexically_normal(), limits);
}

bool LooksLikeZip(const fs::path& path) {
  const std::string extension = path.extension().string();
  if (platform::EqualsIgnoringAsciiCase(extension, ".zip")) return true;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat seen {};
  std::array<char, 4> magic{};
  bool zip = ::fstat(fd, &seen) == 0 && S_ISREG(seen.st_mode) &&
             ::read(fd, magic.data(), magic.size()) == static_cast<ssize_t>(magic.size()) &&
             (std::string_view(magic.data(), 4) == std::string_view("PK\x03\x04", 4) ||
              std::string_view(magic.data(), 4) == std::string_view("PK\x05\x06", 4));
  ::close(fd);
  return zip;
}

}  // namespace vortelle::app
