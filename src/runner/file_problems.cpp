#include "runner/file_problems.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/text.hpp"

namespace vortelle::runner {

namespace fs = std::filesystem;

namespace {

// Names further apart than this are different names, not misspellings.
constexpr size_t kMostSlips = 2;
// A folder of more entries than this is searched only so far for a near name.
constexpr int kMostEntriesCompared = 4096;

// A directory as a person would look for it.
std::string Shown(const fs::path& directory) {
  std::error_code ec;
  fs::path absolute = fs::absolute(directory, ec);
  if (ec) return directory.string();
  std::string text = absolute.lexically_normal().string();
  if (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

}  // namespace

std::string NearestName(const fs::path& directory, std::string_view name) {
  // Short names are all near one another.
  if (name.size() <= kMostSlips) return {};
  std::error_code ec;
  std::string best;
  size_t best_distance = kMostSlips + 1;
  int seen = 0;
  for (fs::directory_iterator it(directory, ec), end;
       !ec && it != end && ++seen <= kMostEntriesCompared; it.increment(ec)) {
    std::string entry = it->path().filename().string();
    size_t distance = platform::SpellingDistance(entry, name);
    if (distance < best_distance || (distance == best_distance && !best.empty() && entry < best)) {
      best = std::move(entry);
      best_distance = distance;
    }
  }
  return best;
}

std::string DescribeFileProblem(const platform::Dos& dos, std::string_view name) {
  if (name.empty()) return "no file name";
  std::error_code ec;
  if (!fs::is_directory(dos.CurrentDirectory(), ec)) {
    return "the directory " + Shown(dos.CurrentDirectory()) + " is not found";
  }
  platform::Result<fs::path> path = dos.Resolve(name);
  if (!path) {
    // Where the last component was looked for: the show's directory, or the directories the name
    // leads through, as far as they exist.
    std::string text(name);
    std::replace(text.begin(), text.end(), '\\', '/');
    size_t slash = text.rfind('/');
    fs::path directory = dos.CurrentDirectory();
    std::string last = text;
    if (slash != std::string::npos) {
      last = text.substr(slash + 1);
      std::string leading = text.substr(0, slash);
      if (leading.empty()) {
        directory = "/";
      } else {
        platform::Result<fs::path> found = dos.Resolve(leading);
        if (!found || !fs::is_directory(*found, ec)) {
          return "the directory " + leading + " is not found in " + Shown(dos.CurrentDirectory());
        }
        directory = *found;
      }
    }
    std::string nearest = NearestName(directory, last);
    // The name is there, only refused.
    if (platform::EqualsIgnoringAsciiCase(nearest, last)) return {};
    std::string why = "not found in " + Shown(directory);
    if (!nearest.empty()) why += "; " + nearest + " is there";
    return why;
  }
  return {};
}

}  // namespace vortelle::runner
