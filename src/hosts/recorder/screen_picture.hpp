#pragma once

#include <cstdint>
#include <vector>

#include "platform/machine.hpp"

namespace vortelle::hosts {

// A part of the 640 x 350 picture, in pixels; empty when w or h is 0.
struct PixelRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  bool empty() const { return w <= 0 || h <= 0; }
};

// The picture the display shows, as 640 x 350 colour numbers (0 to 15), row after row: the front
// page in the graphics mode, and in the text mode the 80 x 25 text screen drawn with the 8 x 14
// characters, as an EGA monitor showed them. This is what a recording is made of.
//
// Taking it again is cheap when little has changed: the adapter's front-page write counter and
// the text screen's change counter say whether to look at all, and a copy of the page's display
// memory says which bytes changed, so only those are turned into colour numbers.
class ScreenPicture {
 public:
  static constexpr int kWidth = platform::kScreenWidth;
  static constexpr int kHeight = platform::kScreenHeight;

  ScreenPicture();

  // Whether anything that could change the picture has happened since the last Capture (always
  // true before the first).
  bool MayHaveChanged(const platform::Machine& machine) const;

  // Takes the picture as it stands and returns the smallest rectangle that holds every pixel that
  // differs from the last one taken: the whole screen the first time, empty when nothing changed.
  PixelRect Capture(const platform::Machine& machine);

  // The colour numbers, kWidth a row.
  const uint8_t* Colours() const { return colours_.data(); }
  const uint8_t* Row(int y) const { return colours_.data() + static_cast<size_t>(y) * kWidth; }

 private:
  PixelRect CapturePage(const platform::VideoAdapter& video, bool whole);
  PixelRect CaptureText(const platform::Console& console);

  std::vector<uint8_t> colours_;
  std::vector<uint32_t> cells_;  // the front page's display memory as last taken, 4 planes a word
  bool taken_ = false;
  platform::DisplayMode mode_ = platform::DisplayMode::Text80x25;
  uint64_t front_writes_ = 0;
  uint64_t console_changes_ = 0;
};

}  // namespace vortelle::hosts
