#include "hosts/recorder/recorder.hpp"

#include <algorithm>

#include "hosts/recorder/interruption.hpp"

namespace vortelle::hosts {

namespace {
constexpr uint64_t kMicrosecondsPerSecond = 1'000'000;
}  // namespace

Recorder::Recorder(FrameSink& sink, RecorderOptions options) : sink_(sink), options_(options) {
  options_.fps = std::max<uint32_t>(options_.fps, 1);
}

uint64_t Recorder::FixedFrameTime(uint64_t k) const {
  return (k * kMicrosecondsPerSecond + options_.fps - 1) / options_.fps;
}

void Recorder::CatchUp(const platform::Machine& machine) {
  StopIfInterrupted();
  if (machine.clock().NowMicroseconds() < options_.start_us) return;
  uint64_t now = SinceStart(machine.clock().NowMicroseconds());
  if (options_.clock == RecorderOptions::Clock::Fixed) {
    CatchUpFixed(machine, now);
  } else {
    CatchUpOnChange(machine, now, false);
  }
  last_look_us_ = now;
}

void Recorder::CatchUpFixed(const platform::Machine& machine, uint64_t now) {
  if (FixedFrameTime(next_frame_) > now) return;
  // Nothing is drawn between the frames that are due now: they all show this picture.
  PixelRect changed = picture_.Capture(machine);
  uint64_t before = frames_;
  while (FixedFrameTime(next_frame_) <= now) {
    // A long wait is many frames.
    StopIfInterrupted();
    sink_.Frame(picture_, changed, FixedFrameTime(next_frame_));
    changed = {};
    ++next_frame_;
    ++frames_;
  }
  covered_us_ = FixedFrameTime(next_frame_);
  if (frames_ != before && on_frames) on_frames();
}

void Recorder::CatchUpOnChange(const platform::Machine& machine, uint64_t now, bool final) {
  if (!started_) {
    picture_.Capture(machine);
    sink_.Frame(picture_, {0, 0, ScreenPicture::kWidth, ScreenPicture::kHeight}, 0);
    started_ = true;
    frame_start_us_ = 0;
    ++frames_;
    if (on_frames) on_frames();
    return;
  }
  covered_us_ = now;
  if (picture_.MayHaveChanged(machine)) pending_ = true;
  uint64_t earliest = frame_start_us_ + options_.min_interval_us;
  if (!pending_ || (now < earliest && !final)) return;
  pending_ = false;
  PixelRect changed = picture_.Capture(machine);
  if (changed.empty()) return;
  // What the display shows now has stood since the previous look at the clock: nothing is drawn
  // while the clock jumps through a wait.
  frame_start_us_ = std::max(earliest, last_look_us_);
  sink_.Frame(picture_, changed, frame_start_us_);
  ++frames_;
  if (on_frames) on_frames();
}

void Recorder::Finish(const platform::Machine& machine) {
  uint64_t now = SinceStart(machine.clock().NowMicroseconds());
  uint64_t end = 0;
  if (options_.clock == RecorderOptions::Clock::Fixed) {
    CatchUpFixed(machine, now);
    // The still: frames after the end, of the picture the show left.
    uint64_t still_end = now + options_.still_us;
    PixelRect changed = picture_.Capture(machine);
    while (FixedFrameTime(next_frame_) <= still_end) {
      sink_.Frame(picture_, changed, FixedFrameTime(next_frame_));
      changed = {};
      ++next_frame_;
      ++frames_;
    }
    end = FixedFrameTime(next_frame_);
  } else {
    CatchUpOnChange(machine, now, true);
    end = std::max(now, frame_start_us_) + options_.still_us;
  }
  covered_us_ = end;
  if (on_frames) on_frames();
  sink_.Finish(end);
}

}  // namespace vortelle::hosts
