#pragma once

#include <cstdint>
#include <functional>

#include "hosts/recorder/frame_sink.hpp"
#include "hosts/recorder/screen_picture.hpp"
#include "hosts/tick_events_host.hpp"
#include "platform/machine.hpp"

namespace vortelle::hosts {

struct RecorderOptions {
  // Fixed: frame k shows the picture at emulated time k / fps (video, Y4M, PNG frames).
  // OnChange: a frame whenever the picture has changed, never closer than min_interval_us to the
  // previous one; changes in between go into the next frame (GIF).
  enum class Clock { Fixed, OnChange };
  Clock clock = Clock::Fixed;
  uint32_t fps = 60;
  uint64_t min_interval_us = 20'000;
  // The last picture stays this long after the show has ended, so that the end can be seen.
  uint64_t still_us = 1'000'000;
  // The recording begins at this emulated time (the show plays unrecorded up to there); its
  // frames are timed from there.
  uint64_t start_us = 0;
};

// The frame clock of a recording, in emulated time. The tick-events host tells it every time the
// clock may have moved (before the show draws anything at the new time), and it hands the frames
// that have come due to the sink: the picture at time t is the one a screenshot at t shows, the
// picture at the first look at the clock at or after t. A wait that jumps the clock far ahead
// gives repeated frames (the sink may merge them), so the recorder asks for no stops on the way.
class Recorder : public ClockWatcher {
 public:
  Recorder(FrameSink& sink, RecorderOptions options);

  void ClockAdvanced(platform::Machine& machine) override { CatchUp(machine); }
  // The clock may have moved. Throws RecordingFailed, and RecordingInterrupted when a signal
  // has been noted (InterruptSignals).
  void CatchUp(const platform::Machine& machine);
  // The show is over: the frames up to its end, the still, and the sink's output completed.
  // Throws RecordingFailed and RecordingInterrupted.
  void Finish(const platform::Machine& machine);

  // Frames handed to the sink (repeats included).
  uint64_t frames() const { return frames_; }
  // Emulated time the recording has covered so far.
  uint64_t covered_us() const { return covered_us_; }
  // Called after frames were handed on (for the progress line).
  std::function<void()> on_frames;

 private:
  // Emulated time from the recording's start.
  uint64_t SinceStart(uint64_t us) const {
    return us > options_.start_us ? us - options_.start_us : 0;
  }
  // The emulated time of fixed frame k, rounded up to the microsecond.
  uint64_t FixedFrameTime(uint64_t k) const;
  void CatchUpFixed(const platform::Machine& machine, uint64_t now);
  void CatchUpOnChange(const platform::Machine& machine, uint64_t now, bool final);

  FrameSink& sink_;
  RecorderOptions options_;
  ScreenPicture picture_;
  uint64_t next_frame_ = 0;      // Fixed: the number of the next frame
  bool started_ = false;         // OnChange: a frame has been written
  bool pending_ = false;         // OnChange: the picture may have changed since the frame
  uint64_t frame_start_us_ = 0;  // OnChange: when the frame on show started
  uint64_t last_look_us_ = 0;    // the clock at the previous CatchUp
  uint64_t frames_ = 0;
  uint64_t covered_us_ = 0;
};

}  // namespace vortelle::hosts
