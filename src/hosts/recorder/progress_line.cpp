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

ProgressLine::ProgressLine(std::ostream& out, uint64_t total_us)
    : out_(out), total_us_(total_us), start_(Clock::now()), last_draw_(start_) {}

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

void ProgressLine::Update(uint64_t covered_us, uint64_t frames) {
  Clock::time_point now = Clock::now();
  if (drawn_ && now - last_draw_ < kRedrawEvery) return;
  last_draw_ = now;
  drawn_ = true;
  uint64_t done = std::min(covered_us, total_us_);
  uint64_t elapsed = Microseconds(now - start_);
  unsigned percent = total_us_ > 0 ? static_cast<unsigned>(done * 100 / total_us_) : 0;
  out_ << kLineStart << "recording " << percent << "%  " << frames << " frames  "
       << Duration(elapsed) << " elapsed";
  if (done > 0) {
    double left = static_cast<double>(elapsed) * static_cast<double>(total_us_ - done) /
                  static_cast<double>(done);
    out_ << "  " << Duration(static_cast<uint64_t>(left)) << " left";
  }
  out_ << kClearToEnd << std::flush;
}

void ProgressLine::Done(const std::string& name, uint64_t bytes, uint64_t length_us,
                        uint64_t frames) {
  uint64_t elapsed = Microseconds(Clock::now() - start_);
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
