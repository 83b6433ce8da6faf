#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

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

// FIXME: the period figures are first estimates; the transitions tune them against the
// durations a viewer of the time would have seen.
constexpr SpeedProfile ProfileFor(Speed speed) {
  switch (speed) {
    case Speed::Max:
      return {Speed::Max, 0, 0};
    case Speed::Fast:
      return {Speed::Fast, 100, 2'000};
    case Speed::Period:
      return {Speed::Period, 400, 8'000};
    case Speed::Slow:
      return {Speed::Slow, 1'000, 20'000};
  }
  return {};
}

std::optional<Speed> SpeedFromName(std::string_view name);

}  // namespace vortelle::platform
