#pragma once

#include <cstdint>

namespace vortelle::platform {

// The PC timer: 1193182 Hz divided by 65536, about 18.2065 ticks a second.
inline constexpr uint64_t kTimerHz = 1193182;
inline constexpr uint64_t kTimerDivisor = 65536;
inline constexpr double kTicksPerSecond = static_cast<double>(kTimerHz) / kTimerDivisor;

// Emulated time, kept in one place, in microseconds since program start. The BIOS tick count is
// derived from it; it starts at 0 and does not wrap at midnight, so no wait can hang on a wrap.
// The host decides how emulated time relates to the wall clock.
class Clock {
 public:
  // 65,536 seconds hold exactly 1,193,182 ticks.
  static constexpr uint64_t kMicrosecondsPerCycle = kTimerDivisor * 1'000'000;

  uint64_t NowMicroseconds() const { return now_us_; }
  void Advance(uint64_t us) { now_us_ += us; }
  // Moves time forward to `us`; never backwards.
  void AdvanceTo(uint64_t us) {
    if (us > now_us_) now_us_ = us;
  }

  // The tick count at 0040:006C.
  uint32_t Ticks() const { return TicksAt(now_us_); }

  // Both conversions split their argument into whole periods of the other unit first, so the
  // products stay far inside 64 bits however long the show runs (a plain us x 1193182 would
  // overflow after about 179 days and send the tick count backwards).
  static uint32_t TicksAt(uint64_t us) {
    uint64_t whole = us / kMicrosecondsPerCycle;
    uint64_t rest = us % kMicrosecondsPerCycle;
    return static_cast<uint32_t>(whole * kTimerHz + rest * kTimerHz / kMicrosecondsPerCycle);
  }
  // The first microsecond at which the tick count reads `tick`.
  static uint64_t MicrosecondsAtTick(uint32_t tick) {
    uint64_t whole = tick / kTimerHz;
    uint64_t rest = tick % kTimerHz;
    return whole * kMicrosecondsPerCycle + (rest * kMicrosecondsPerCycle + kTimerHz - 1) / kTimerHz;
  }

 private:
  uint64_t now_us_ = 0;
};

}  // namespace vortelle::platform
