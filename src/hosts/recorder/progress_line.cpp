#include "hosts/recorder/progress_line.hpp"

#include <algorithm>
#include <cstdio>

namespace vortelle::hosts {

namespace {

constexpr auto kRedrawEvery = std::chrono::milliseconds(100);
// Carriage return to the start of the line; the end of the text clears what an older, longer
// line left.
constexpr const char* kLineStart = "\r";
constexpr const char* kClearToEnd = "\x1b[K";

uint64_t Microseconds(ProgressLine::Clock::duration d) {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(d).count());
}

}  // namespace

// What a frame costs beside what changed in it: a quarter of the screen's pixels.
constexpr uint64_t kWorkPerFrame = uint64_t{ScreenPicture::kWidth} * ScreenPicture::kHeight / 4;

void FrameWork::Frame(const ScreenPicture& picture, const PixelRect& changed, uint64_t start_us) {
  work_ += kWorkPerFrame + static_cast<uint64_t>(changed.w) * static_cast<uint64_t>(changed.h);
  if (next_) next_->Frame(picture, changed, start_us);
}

ProgressLine::ProgressLine(std::ostream& out, uint64_t total_us, uint64_t total_work,
                           std::function<Clock::time_point()> now)
    : out_(out),
      total_us_(total_us),
      total_work_(total_work),
      now_(std::move(now)),
      start_(now_()),
      last_draw_(start_) {}

std::string ProgressLine::Duration(uint64_t us) {
  uint64_t tenths = (us + 50'000) / 100'000;
  char text[32];
  std::snprintf(text, sizeof text, "%llu:%02llu.%llu",
                static_cast<unsigned long long>(tenths / 600),
                static_cast<unsigned long long>(tenths / 10 % 60),
                static_cast<unsigned long long>(tenths % 10));
  return text;
}

std::string ProgressLine::Size(uint64_t bytes) {
  char text[32];
  if (bytes < 1000) {
    std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
  } else if (bytes < 1'000'000) {
    std::snprintf(text, sizeof text, "%.1f KB", static_cast<double>(bytes) / 1e3);
  } else {
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
  }
  return text;
}

void ProgressLine::Update(uint64_t covered_us, uint64_t frames, uint64_t work) {
  Clock::time_point now = now_();
  uint64_t done = std::min(covered_us, total_us_);
  // The part done: of the frames' work where it is known (an encoder's time goes with the
  // changes, not with the length of a still), else of the emulated time.
  double part = total_work_ > 0 ? static_cast<double>(std::min(work, total_work_)) /
                                      static_cast<double>(total_work_)
                : total_us_ > 0 ? static_cast<double>(done) / static_cast<double>(total_us_)
                                : 0;
  // The pace is measured from the first frame on: starting the encoder is no part of it.
  if (!paced_) {
    paced_ = true;
    pace_from_ = now;
    part_from_ = part;
  }
  if (drawn_ && now - last_draw_ < kRedrawEvery) return;
  last_draw_ = now;
  drawn_ = true;
  uint64_t elapsed = Microseconds(now - start_);
  unsigned percent = total_us_ > 0 ? static_cast<unsigned>(done * 100 / total_us_) : 0;
  out_ << kLineStart << "recording " << percent << "%  " << frames << " frames  "
       << Duration(elapsed) << " elapsed";
  if (part > part_from_) {
    double left =
        static_cast<double>(Microseconds(now - pace_from_)) * (1 - part) / (part - part_from_);
    out_ << "  " << Duration(static_cast<uint64_t>(left)) << " left";
  }
  out_ << kClearToEnd << std::flush;
}

void ProgressLine::Done(const std::string& name, uint64_t bytes, uint64_t length_us,
                        uint64_t frames) {
  uint64_t elapsed = Microseconds(now_() - start_);
  out_ << kLineStart << name << ": " << Size(bytes) << ", " << frames << " frames, "
       << Duration(length_us) << " long, recorded in " << Duration(elapsed) << kClearToEnd << '\n'
       << std::flush;
  drawn_ = false;
}

void ProgressLine::Clear() {
  if (drawn_) out_ << kLineStart << kClearToEnd << std::flush;
  drawn_ = false;
}

}  // namespace vortelle::hosts
