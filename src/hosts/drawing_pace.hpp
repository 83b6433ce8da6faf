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

// Where the emulated clock must jump to when drawing has fallen more than kCatchUpUs behind the
// wall clock (emulated time and `wall_us` on the same scale): the show has fallen behind for good
// and the clock moves on. Nothing while the time can still be made up.
std::optional<uint64_t> CatchUpJump(const platform::Clock& clock, uint64_t wall_us);

// The emulated time to sleep until when drawing ran ahead of the wall clock, nothing otherwise.
std::optional<uint64_t> DrawingAhead(const platform::Clock& clock, uint64_t wall_us);

// Keeps drawing in step with the wall clock in a real-time host: time lost to showing frames or
// to a busy computer is made up by drawing without sleeping, up to kCatchUpUs; beyond it the
// clock jumps (CatchUpJump). Returns what DrawingAhead returns after the jump.
std::optional<uint64_t> PaceDrawing(platform::Clock& clock, uint64_t wall_us);

}  // namespace vortelle::hosts
