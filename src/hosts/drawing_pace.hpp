#pragma once

#include <cstdint>
#include <optional>

#include "platform/clock.hpp"

namespace vortelle::hosts {

// Drawing may run this far ahead of the wall clock before the host sleeps; shorter sleeps cost
// more in wake-ups than they give in smoothness.
inline constexpr uint64_t kPaceSlackUs = 4'000;
// Drawing may fall this far behind the wall clock and still make the time up.
inline constexpr uint64_t kCatchUpUs = 100'000;

// Keeps drawing in step with the wall clock in a real-time host (emulated time and `wall_us` on
// the same scale). Time lost to showing frames or to a busy computer is made up by drawing
// without sleeping, up to kCatchUpUs; beyond it the show has fallen behind for good and the clock
// moves on. Returns the emulated time to sleep until when drawing ran ahead, nothing otherwise.
std::optional<uint64_t> PaceDrawing(platform::Clock& clock, uint64_t wall_us);

}  // namespace vortelle::hosts
