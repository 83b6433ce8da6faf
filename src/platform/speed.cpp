#include "platform/speed.hpp"

namespace vortelle::platform {

std::optional<Speed> SpeedFromName(std::string_view name) {
  if (name == "max") return Speed::Max;
  if (name == "fast") return Speed::Fast;
  if (name == "period") return Speed::Period;
  if (name == "slow") return Speed::Slow;
  return std::nullopt;
}

}  // namespace vortelle::platform
