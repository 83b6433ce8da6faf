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
  uint64_t NowMicroseconds() const { return now_us_; }
  void Advance(uint64_t us) { now_us_ += us; }
  // Moves time forward to `us`; never backwards.
  void AdvanceTo(uint64_t us) {
    if (us > now_us_) now_us_ = us;
  }

  // The tick count at 0040:006C.
  uint32_t Ticks() const { return TicksAt(now_us_); }

  static uint32_t TicksAt(uint64_t us) {
    return static_cast<uint32_t>(us * kTimerHz / (kTimerDivisor * 1'000'000));
  }
  // The first microsecond at which the tick count reads `tick`.
  static uint64_t MicrosecondsAtTick(uint32_t tick) {
    uint64_t scaled = static_cast<uint64_t>(tick) * kTimerDivisor * 1'000'000;
    return (scaled + kTimerHz - 1) / kTimerHz;
  }

 private:
  uint64_t now_us_ = 0;
};

}  // namespace vortelle::platform
