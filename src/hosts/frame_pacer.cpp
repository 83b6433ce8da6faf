/*
 * Decides when a real-time host presents a frame: queries compare the machine's mode, change
 * counters and pointer with what PictureShown and FrameShown last recorded, and space frames by
 * the refresh interval or kPresentShare times the smoothed cost.
 */
#include "hosts/frame_pacer.hpp"

#include <algorithm>

namespace vortelle::hosts {

PointerView PointerToDraw(const platform::Machine& machine) {
  const platform::Mouse& mouse = machine.mouse();
  // Text mode yields the default invisible view at (-1, -1).
  if (!mouse.PointerVisible() || machine.Mode() != platform::DisplayMode::Graphics640x350) {
    return {};
  }
  platform::Mouse::State state = mouse.GetState();
  return {true, state.x, state.y};
}

void FramePacer::SetRefreshRate(int hertz) {
  if (hertz <= 0) return;
  // 144 Hz gives 6944 us; 10 Hz is raised to 24, giving 41666 us.
  frame_interval_us_ = 1'000'000 / static_cast<uint64_t>(std::clamp(hertz, 24, 240));
}

bool FramePacer::PictureChanged(const platform::Machine& machine) const {
  if (mode_changed_ || machine.Mode() != seen_mode_) return true;
  if (machine.Mode() == platform::DisplayMode::Graphics640x350) {
    return machine.video().FrontPageWrites() != seen_front_writes_;
  }
  return machine.console().Changes() != seen_console_changes_;
}

bool FramePacer::FrameWanted(const platform::Machine& machine) const {
  return present_forced_ || PictureChanged(machine) || PointerToDraw(machine) != shown_pointer_;
}

uint64_t FramePacer::IntervalUs() const {
  // A 16667 us interval with a 6000 us cost stretches to 24000 us.
  return std::max(frame_interval_us_, kPresentShare * present_cost_us_);
}

std::optional<uint64_t> FramePacer::NextFrameUs(const platform::Machine& machine) const {
  if (!FrameWanted(machine)) return std::nullopt;
  return last_present_us_ + IntervalUs();
}

bool FramePacer::Due(const platform::Machine& machine, uint64_t now_us) const {
  return now_us >= last_present_us_ + IntervalUs() && FrameWanted(machine);
}

void FramePacer::PictureShown(const platform::Machine& machine) {
  seen_front_writes_ = machine.video().FrontPageWrites();
  seen_console_changes_ = machine.console().Changes();
  seen_mode_ = machine.Mode();
  mode_changed_ = false;
}

void FramePacer::FrameShown(const platform::Machine& machine, uint64_t start_us, uint64_t end_us) {
  present_forced_ = false;
  shown_pointer_ = PointerToDraw(machine);
  last_present_us_ = end_us;
  // Smoothed, so that one slow frame does not hold back the next ones for long.
  uint64_t cost = end_us > start_us ? end_us - start_us : 0;
  // Past kUnmeasuredFrames, each cost moves the average a quarter of the way: 8000 then a 16000
  // frame gives 10000.
  if (++frames_ > kUnmeasuredFrames) present_cost_us_ = (3 * present_cost_us_ + cost) / 4;
}

}  // namespace vortelle::hosts
