#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vortelle::platform {

// How much emulated time drawing costs. Each display-memory access costs access_ns; the
// routines that work in many small steps (a dissolve step, a glyph stroke) add step_ns per step.
// In the window the player sleeps to keep pace, so effects take about as long as on a machine of
// the time; headless, the virtual clock advances by it. Tick-paced wipes are paced by ticks
// whatever the profile.
enum class Speed { Max, Fast, Period, Slow };

struct SpeedProfile {
  Speed speed = Speed::Period;
  uint32_t access_ns = 0;
  uint32_t step_ns = 0;
};

// The period profile is a machine of the late 1980s: about 0.7 us for a byte of EGA display
// memory over the ISA bus, and about 0.1 ms for one pass of a compiled loop that does some 32-bit
// arithmetic and calls a drawing routine. With it a whole-screen sideways slide takes about
// 1.6 s (a vertical one 0.7 s), a tile or band dissolve 2.4 s and the cell dissolve 2.9 s.
// `fast` is four times quicker, `slow` twice as slow; `max` makes drawing free.
constexpr SpeedProfile ProfileFor(Speed speed) {
  switch (speed) {
    case Speed::Max:
      return {Speed::Max, 0, 0};
    case Speed::Fast:
      return {Speed::Fast, 175, 25'000};
    case Speed::Period:
      return {Speed::Period, 700, 100'000};
    case Speed::Slow:
      return {Speed::Slow, 1'400, 200'000};
  }
  return {};
}

// The names the command line gives the speeds: max, fast, period, slow.
std::optional<Speed> SpeedFromName(std::string_view name);
std::string_view SpeedName(Speed speed);
// Every name, in the order above.
std::vector<std::string> SpeedNames();

}  // namespace vortelle::platform
