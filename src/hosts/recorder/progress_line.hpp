#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "hosts/recorder/frame_sink.hpp"

namespace vortelle::hosts {

// The work the frames of a recording give their encoder, for the estimate of the time left: a
// frame costs something for the whole picture (the encoder looks at all of it) and more for what
// changed. Passes the frames on to `next`, when there is one; counted the same way in the pass that
// measures the show beforehand, it gives the whole recording's work.
class FrameWork : public FrameSink {
 public:
  explicit FrameWork(FrameSink* next = nullptr) : next_(next) {}

  void Frame(const ScreenPicture& picture, const PixelRect& changed, uint64_t start_us) override;
  void Finish(uint64_t end_us) override {
    if (next_) next_->Finish(end_us);
  }
  void Abandon() override {
    if (next_) next_->Abandon();
  }
  uint64_t BytesWritten() const override { return next_ ? next_->BytesWritten() : 0; }

  uint64_t work() const { return work_; }

 private:
  FrameSink* next_;
  uint64_t work_ = 0;
};

// The line a recording keeps up to date on a terminal: how much of the show's emulated length is
// done, the frames written, the time taken and the time left; at the end the file, its size, its
// length and how long it took.
class ProgressLine {
 public:
  using Clock = std::chrono::steady_clock;

  // `total_us`: the recording's emulated length, known beforehand; `total_work`: the FrameWork of
  // the whole recording, when it is known (0: the time left goes by the emulated time covered).
  // `now` reads the clock the time taken is measured on.
  ProgressLine(std::ostream& out, uint64_t total_us, uint64_t total_work = 0,
               std::function<Clock::time_point()> now = Clock::now);

  // Redraws the line, at most a few times a second; `work` so far, when the total is known.
  void Update(uint64_t covered_us, uint64_t frames, uint64_t work = 0);
  // Replaces the line with the closing report.
  void Done(const std::string& name, uint64_t bytes, uint64_t length_us, uint64_t frames);
  // Clears the line (before a message, or when the recording failed).
  void Clear();

  // "1:05.3", "0:00.4": minutes, seconds and tenths.
  static std::string Duration(uint64_t us);
  // "812 bytes", "45.2 KB", "3.1 MB"
  static std::string Size(uint64_t bytes);

 private:
  std::ostream& out_;
  uint64_t total_us_;
  uint64_t total_work_;
  std::function<Clock::time_point()> now_;
  Clock::time_point start_;
  Clock::time_point last_draw_;
  bool drawn_ = false;
  bool paced_ = false;  // the first update has been: the pace is measured from there
  Clock::time_point pace_from_;
  double part_from_ = 0;
};

}  // namespace vortelle::hosts
