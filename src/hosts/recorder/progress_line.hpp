#pragma once

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>

namespace vortelle::hosts {

// The line a recording keeps up to date on a terminal: how much of the show's emulated length is
// done, the frames written, the time taken and the time left; at the end the file, its size, its
// length and how long it took.
class ProgressLine {
 public:
  using Clock = std::chrono::steady_clock;

  // `total_us`: the recording's emulated length, known beforehand.
  ProgressLine(std::ostream& out, uint64_t total_us);

  // Redraws the line, at most a few times a second.
  void Update(uint64_t covered_us, uint64_t frames);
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
  Clock::time_point start_;
  Clock::time_point last_draw_;
  bool drawn_ = false;
};

}  // namespace vortelle::hosts
