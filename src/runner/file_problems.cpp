#include "runner/file_problems.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <tuple>
#include <vector>

#include "platform/text.hpp"

namespace vortelle::runner {

namespace fs = std::filesystem;

namespace {

// Names further apart than this are different names, not misspellings.
constexpr size_t kMostSlips = 2;
// A folder of more entries than this is searched only so far, in the order the host lists it,
// so that a name missing from a huge folder costs no more than from a small one.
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

// The one of `files` nearest to `name`, as NearestName chooses.
std::string Nearest(std::vector<std::string> files, std::string_view name) {
  // Short names are all near one another.
  if (name.size() <= kMostSlips) return {};
  std::string best;
  std::string best_key;  // `best` in capitals: the order among names as near
  size_t best_distance = kMostSlips + 1;
  for (std::string& entry : files) {
    // The name itself, refused, is no other name it could have meant.
    if (platform::EqualsIgnoringAsciiCase(entry, name)) continue;
    const size_t distance = platform::SpellingDistance(entry, name);
    if (distance > best_distance) continue;
    std::string key = platform::AsciiUpper(entry);
    if (distance < best_distance || std::tie(key, entry) < std::tie(best_key, best)) {
      best = std::move(entry);
      best_key = std::move(key);
      best_distance = distance;
    }
  }
  return best;
}

}  // namespace

std::string NearestName(const fs::path& directory, std::string_view name) {
  return Nearest(platform::RegularFileNames(directory, kMostEntriesCompared), name);
}

std::string NearestDosName(const platform::Dos& dos, std::string_view name) {
  const platform::Result<platform::DosPlace> place = dos.PlaceOf(name);
  if (!place) return {};
  const std::string nearest =
      Nearest(dos.FileNames(place->directory, kMostEntriesCompared), place->last);
  return nearest.empty() ? nearest : place->leading + nearest;
}

std::string DescribeFileProblem(const platform::Dos& dos, std::string_view name) {
  if (name.empty()) return "no file name";
  // Refused, not missing: the DOS services have said why.
  if (dos.WhyRefused(name)) return {};
  if (!dos.IsDirectory(dos.CurrentDirectory())) {
    return "the directory " + Shown(dos.CurrentDirectory()) + " is not found";
  }
  if (dos.Resolve(name)) return {};
  const platform::Result<platform::DosPlace> place = dos.PlaceOf(name);
  if (!place) {
    // A missing directory on the way, the DOS services name as the script wrote it; a name they
    // refuse on the way, they have explained already.
    const bool missing = place.error().dos == platform::DosError::PathNotFound;
    return missing ? place.error().message : std::string();
  }
  // The name is there, only refused.
  if (place->last == ".." || dos.FindEntry(place->directory, place->last)) return {};
  std::string why = "not found in " + Shown(place->directory);
  const std::string nearest =
      Nearest(dos.FileNames(place->directory, kMostEntriesCompared), place->last);
  if (!nearest.empty()) why += "; " + platform::EscapeUnprintable(nearest) + " is there";
  return why;
}

std::string OtherFontsHint(const platform::Dos& dos, std::string_view font_file) {
  constexpr size_t kMostNamed = 3;
  if (dos.Resolve(font_file)) return {};
  std::vector<std::string> fonts;
  for (std::string& name : dos.FileNames(dos.CurrentDirectory(), kMostEntriesCompared)) {
    if (name.size() <= 4 ||
        !platform::EqualsIgnoringAsciiCase(name.substr(name.size() - 4), ".GFN")) {
      continue;
    }
    fonts.push_back(std::move(name));
  }
  if (fonts.empty()) return {};
  std::sort(fonts.begin(), fonts.end());
  std::string named;
  for (size_t i = 0; i < fonts.size() && i < kMostNamed; ++i) {
    if (i > 0) named += i + 1 == std::min(fonts.size(), kMostNamed) ? " and " : ", ";
    named += platform::EscapeUnprintable(fonts[i]);
  }
  if (fonts.size() > kMostNamed) named += " and more";
  const bool one = fonts.size() == 1;
  return "; " + named + (one ? " is" : " are") + " here, but the player loads only " +
         std::string(font_file) + ": copy or rename " + (one ? "it" : "the one to use") + " to " +
         std::string(font_file);
}

}  // namespace vortelle::runner
