#include "hosts/drawing_pace.hpp"

namespace vortelle::hosts {

std::optional<uint64_t> PaceDrawing(platform::Clock& clock, uint64_t wall_us) {
  if (wall_us > kCatchUpUs) clock.AdvanceTo(wall_us - kCatchUpUs);
  uint64_t emulated = clock.NowMicroseconds();
  if (emulated >= wall_us + kPaceSlackUs) return emulated;
  return std::nullopt;
}

}  // namespace vortelle::hosts
