/*
 * Lists every show under a tree, names the site folder of each and checksums what each reads.
 * FindShows walks the tree, turns each .SPT file into one show and hands each .ZIP file to
 * AddZipShows, which adds one show per script in it; it sorts by id before SiteName derives each
 * folder name. SourceChecksum feeds every file a show reads through AddFile into one Sha256.
 */
#include "archive/show_finder.hpp"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "app/show_source.hpp"
#include "app/show_zip.hpp"
#include "archive/sha256.hpp"
#include "platform/dos.hpp"
#include "platform/text.hpp"
#include "runner/show_files.hpp"
#include "runner/start_up.hpp"

namespace vortelle::archive {

namespace fs = std::filesystem;

namespace {

// A tree given by mistake (a home folder) costs little to look through.
constexpr int kMostEntriesLooked = 200'000;

// The name must be longer than the tail and end with it, ignoring case, so "moon.spt" counts but a
// file named just ".SPT" does not.
bool EndsWith(const std::string& name, std::string_view tail) {
  return name.size() > tail.size() &&
         platform::EqualsIgnoringAsciiCase(std::string_view(name).substr(name.size() - tail.size()),
                                           tail);
}

// An archive that fails to open, is not a zip or holds no script still yields one show, with an
// empty script and the reason in refused; otherwise each script's id is the archive's id, '/', and
// the script's path.
void AddZipShows(const fs::path& zip, const std::string& id, std::vector<FoundShow>& shows) {
  app::Outcome<std::optional<app::ShowSource>> opened = app::OpenShowSource(zip.string());
  if (!opened || !*opened || (*opened)->scripts.empty()) {
    FoundShow show{id, zip, "", true, "", ""};
    show.refused = !opened    ? opened.error().text
                   : !*opened ? "it is not a zip archive"
                              : "it holds no show script (a .SPT file)";
    shows.push_back(std::move(show));
    return;
  }
  for (const std::string& script : (*opened)->scripts) {
    shows.push_back({id + "/" + script, zip, script, true, "", ""});
  }
}

bool IsSafeNameCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-';
}

// Name, NUL, byte count, NUL and then the bytes go in, so the same bytes split differently between
// names and files hash differently; a file that cannot be opened adds as zero bytes.
void AddFile(Sha256& sha, const std::string& name, const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  sha.Add(name);
  sha.Add(std::string_view("\0", 1));
  sha.Add(std::to_string(bytes.size()));
  sha.Add(std::string_view("\0", 1));
  sha.Add(bytes);
}

}  // namespace

std::vector<FoundShow> FindShows(const fs::path& top, const fs::path& skip) {
  std::vector<FoundShow> shows;
  std::error_code ec;
  const fs::path skip_canonical = fs::weakly_canonical(skip, ec);
  int seen = 0;
  for (fs::recursive_directory_iterator it(top, fs::directory_options::skip_permission_denied, ec),
       end;
       !ec && it != end && ++seen <= kMostEntriesLooked; it.increment(ec)) {
    std::error_code type_ec;
    if (it->is_directory(type_ec)) {
      if (fs::weakly_canonical(it->path(), type_ec) == skip_canonical)
        it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file(type_ec)) continue;
    const std::string name = it->path().filename().string();
    const std::string id = it->path().lexically_relative(top).generic_string();
    if (EndsWith(name, ".SPT")) {
      shows.push_back({id, it->path().parent_path(), name, false, "", ""});
    } else if (EndsWith(name, ".ZIP")) {
      AddZipShows(it->path(), id, shows);
    }
  }
  std::sort(shows.begin(), shows.end(),
            [](const FoundShow& a, const FoundShow& b) { return a.id < b.id; });
  for (FoundShow& show : shows) show.site_name = SiteName(show.id);
  return shows;
}

// For example "disk2/night.zip/MOON.SPT" becomes "disk2--night.zip--MOON" with nothing lost, while
// "my show.SPT" becomes "my_show" followed by "-" and the first eight hex digits of the id's
// SHA-256.
std::string SiteName(const std::string& id) {
  std::string natural = id;
  if (EndsWith(natural, ".SPT")) natural.resize(natural.size() - 4);
  std::string name;
  bool lost = false;
  for (size_t i = 0; i < natural.size(); ++i) {
    const char c = natural[i];
    if (c == '/') {
      name += "--";
    } else if (IsSafeNameCharacter(c) && !(c == '-' && (name.empty() || name.back() == '-'))) {
      name += c;
    } else {
      name += '_';
      lost = true;
    }
  }
  // A hidden name, or one that holds "--" of its own, could be read back otherwise.
  if (name.empty() || name.front() == '.' || natural.find("--") != std::string::npos) lost = true;
  if (!name.empty() && name.front() == '.') name.front() = '_';
  if (lost) name.append("-").append(Sha256Hex(id), 0, 8);
  return name;
}

std::string SourceChecksum(const FoundShow& show) {
  Sha256 sha;
  // An archive's checksum covers the whole archive, under its file name alone, whichever of its
  // scripts is the show.
  if (show.in_zip) {
    AddFile(sha, show.source.filename().string(), show.source);
    return sha.HexDigest();
  }
  // A show reads its script, its font and the pictures its LOAD lines name; drive C: stands for
  // the folder the script lies in.
  const platform::Dos dos(show.source, platform::Dos::kDefaultFreeMemory, show.source);
  for (const runner::ShowFile& file : runner::ShowFiles(dos, show.script)) {
    AddFile(sha, file.path.lexically_relative(show.source).generic_string(), file.path);
  }
  return sha.HexDigest();
}

}  // namespace vortelle::archive
