#pragma once

#include <cstdint>
#include <optional>

#include "platform/machine.hpp"

namespace vortelle::hosts {

// One refresh of a 60 Hz display: what a real-time host assumes until it knows its display.
inline constexpr uint64_t kDefaultFrameIntervalUs = 16'667;
// Showing frames may take at most one part in this many of the time.
inline constexpr uint64_t kPresentShare = 4;
// The first frames pay for setting up the renderer or the canvas: their cost is not counted.
inline constexpr uint64_t kUnmeasuredFrames = 2;

// The emulated pointer as a host draws it: the mouse driver's arrow at its position, while the
// show shows the pointer in graphics mode (the text screen has none).
struct PointerView {
  bool visible = false;
  int x = -1;
  int y = -1;
  bool operator==(const PointerView&) const = default;
};
PointerView PointerToDraw(const platform::Machine& machine);

// When a real-time host (the window, the web page) shows a frame. A frame is wanted when what it
// would show differs from the last one: the mode, the front page (or in text mode the text
// screen), the pointer, or something of the host's own (a window exposed or resized, a pause
// mark). Frames come no more often than the display refreshes, nor so often that showing them
// takes more than one part in kPresentShare of the time (a large window drawn without a graphics
// card): the interval stretches to kPresentShare times the smoothed cost of a frame.
//
// Time is the host's wall clock in microseconds, passed in, so the pacer runs as well on a fake
// clock as on a real one.
class FramePacer {
 public:
  // The display refreshes `hertz` times a second (held between 24 and 240); not positive: not
  // known, and the interval stays as it is.
  void SetRefreshRate(int hertz);
  // The machine set a video mode: even the same one again is a new screen to show.
  void ModeChanged() { mode_changed_ = true; }
  // The host's own drawing changed: the next frame is wanted whatever the show did.
  void ForcePresent() { present_forced_ = true; }

  // True when the mode or the picture (front page or text screen) changed since it was shown.
  bool PictureChanged(const platform::Machine& machine) const;
  // True when a frame now would differ from the last one shown.
  bool FrameWanted(const platform::Machine& machine) const;
  // The least time from one frame to the next.
  uint64_t IntervalUs() const;
  // When the next frame is due: at or before `now_us` when it is due already; nothing when no
  // frame is wanted.
  std::optional<uint64_t> NextFrameUs(const platform::Machine& machine) const;
  // True when a frame is wanted and its time has come.
  bool Due(const platform::Machine& machine, uint64_t now_us) const;

  // The host handed the picture as it stands (mode, page or text screen) to the display.
  void PictureShown(const platform::Machine& machine);
  // The host showed a frame from `start_us` to `end_us`, with the pointer as PointerToDraw gives
  // it.
  void FrameShown(const platform::Machine& machine, uint64_t start_us, uint64_t end_us);

  // The pointer as the last frame drew it.
  const PointerView& ShownPointer() const { return shown_pointer_; }
  // The smoothed wall time a frame takes to show.
  uint64_t PresentCostUs() const { return present_cost_us_; }

 private:
  uint64_t frame_interval_us_ = kDefaultFrameIntervalUs;
  uint64_t last_present_us_ = 0;
  uint64_t present_cost_us_ = 0;
  uint64_t frames_ = 0;

  // What the last frame showed. Nothing is shown before the first frame, which the changed mode
  // asks for.
  uint64_t seen_front_writes_ = UINT64_MAX;
  uint64_t seen_console_changes_ = UINT64_MAX;
  platform::DisplayMode seen_mode_ = platform::DisplayMode::Text80x25;
  bool mode_changed_ = true;
  bool present_forced_ = false;
  PointerView shown_pointer_{};
};

}  // namespace vortelle::hosts
