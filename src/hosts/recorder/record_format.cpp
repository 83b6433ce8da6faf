/*
 * Maps format and quality names, and file extensions, to the recorder's enums, and turns a
 * numbered-frame name pattern into file names. RecordFormatFromPath hands the extension, without
 * its dot, to RecordFormatFromName, which lowers its case first. Quality names are matched only as
 * given. FramePattern::Parse splits the pattern into the text before and after its single number,
 * and Name puts the padded number between the two.
 */
#include "hosts/recorder/record_format.hpp"

#include <algorithm>
#include <cctype>

namespace vortelle::hosts {

namespace {

// Each char goes to std::tolower as unsigned char, because a negative char value (a byte above 127
// where char is signed) is undefined for it.
std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// A frame number wider than this is surely a mistake (2^64 has 20 digits).
constexpr int kWidestNumber = 20;

}  // namespace

std::optional<RecordFormat> RecordFormatFromName(std::string_view name) {
  std::string lower = Lower(name);
  if (lower == "gif") return RecordFormat::Gif;
  if (lower == "mp4") return RecordFormat::Mp4;
  if (lower == "webm") return RecordFormat::WebM;
  if (lower == "y4m") return RecordFormat::Y4m;
  if (lower == "png") return RecordFormat::PngFrames;
  return std::nullopt;
}

// Unlike format names, quality names are not lowered, so "High" gives nullopt.
std::optional<VideoQuality> VideoQualityFromName(std::string_view name) {
  if (name == "high") return VideoQuality::High;
  if (name == "medium") return VideoQuality::Medium;
  if (name == "small") return VideoQuality::Small;
  return std::nullopt;
}

std::optional<RecordFormat> RecordFormatFromPath(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  // An extension of fewer than two characters is either empty or a lone dot (as "frames." gives
  // "."), and neither names a format.
  if (extension.size() < 2) return std::nullopt;
  return RecordFormatFromName(std::string_view(extension).substr(1));
}

const char* RecordFormatList() {
  return "gif, mp4 (H.264), webm (VP9), y4m (raw frames), png (numbered frames, a name such "
         "as frames/%05d.png)";
}

platform::Result<FramePattern> FramePattern::Parse(std::string_view pattern) {
  FramePattern parsed;
  bool found = false;
  // Points at the part being filled: before_ until the number is found, after_ from then on, so
  // one loop fills both.
  std::string* text = &parsed.before_;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') {
      text->push_back(pattern[i]);
      continue;
    }
    // "%%" adds one literal percent sign to the current part, and the second % is skipped so that
    // it is not read as a conversion.
    if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
      text->push_back('%');
      ++i;
      continue;
    }
    size_t j = i + 1;
    bool zero_pad = j < pattern.size() && pattern[j] == '0';
    if (zero_pad) ++j;
    int width = 0;
    // Digits stop being read once width passes kWidestNumber, so a long run cannot overflow int.
    // The check below then rejects it: in "%0123d", the width reaches 123 and the pattern fails.
    while (j < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[j])) &&
           width <= kWidestNumber) {
      width = width * 10 + (pattern[j++] - '0');
    }
    // A % at the end, a % followed by anything other than an optional 0, digits and d (such as %s
    // or %-5d), or a second number all fail here.
    if (j >= pattern.size() || pattern[j] != 'd' || width > kWidestNumber || found) {
      return platform::Error{std::string(found ? "a frame name pattern takes one number, not two: "
                                               : "a frame name pattern takes a number such as "
                                                 "%05d: ") +
                             std::string(pattern)};
    }
    found = true;
    parsed.zero_pad_ = zero_pad;
    parsed.width_ = width;
    text = &parsed.after_;
    // Leaves i on the 'd', so the loop's ++i steps past it.
    i = j;
  }
  if (!found) {
    return platform::Error{
        "numbered PNG frames need a number in the name, such as "
        "frames/%05d.png: " +
        std::string(pattern)};
  }
  return parsed;
}

// With "frames/%05d.png", Name(42) gives "frames/00042.png" and %5d gives "frames/   42.png". A
// number longer than the width is written whole, so 123456 gives "frames/123456.png".
std::string FramePattern::Name(uint64_t number) const {
  std::string digits = std::to_string(number);
  if (static_cast<int>(digits.size()) < width_) {
    digits.insert(0, static_cast<size_t>(width_) - digits.size(), zero_pad_ ? '0' : ' ');
  }
  return before_ + digits + after_;
}

}  // namespace vortelle::hosts
