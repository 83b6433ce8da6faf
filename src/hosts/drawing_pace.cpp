/*
 * Keeps the emulated clock near the wall clock: PaceDrawing jumps a clock lagging past kCatchUpUs,
 * then reports whether drawing leads by kPaceSlackUs.
 */
#include "hosts/drawing_pace.hpp"

namespace vortelle::hosts {

std::optional<uint64_t> CatchUpJump(const platform::Clock& clock, uint64_t wall_us) {
  // Testing wall_us first keeps the subtraction from wrapping; wall 250000 with emulated 100000
  // gives a jump to 150000.
  if (wall_us <= kCatchUpUs || clock.NowMicroseconds() >= wall_us - kCatchUpUs) {
    return std::nullopt;
  }
  return wall_us - kCatchUpUs;
}

std::optional<uint64_t> DrawingAhead(const platform::Clock& clock, uint64_t wall_us) {
  const uint64_t emulated = clock.NowMicroseconds();
  if (emulated >= wall_us + kPaceSlackUs) return emulated;
  return std::nullopt;
}

std::optional<uint64_t> PaceDrawing(platform::Clock& clock, uint64_t wall_us) {
  if (std::optional<uint64_t> jump = CatchUpJump(clock, wall_us)) clock.AdvanceTo(*jump);
  return DrawingAhead(clock, wall_us);
}

}  // namespace vortelle::hosts
