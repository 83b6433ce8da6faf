/*
 * Maps the command line's speed names to Speed values and back through the one table kNames, whose
 * order is also the order SpeedNames lists them in.
 */
#include "platform/speed.hpp"

#include <array>
#include <utility>

namespace vortelle::platform {

namespace {
constexpr std::array<std::pair<std::string_view, Speed>, 4> kNames = {{
    {"max", Speed::Max},
    {"fast", Speed::Fast},
    {"period", Speed::Period},
    {"slow", Speed::Slow},
}};
}  // namespace

std::optional<Speed> SpeedFromName(std::string_view name) {
  for (const auto& [text, speed] : kNames) {
    // The match is exact and case-sensitive, so "Fast" gives no speed.
    if (text == name) return speed;
  }
  return std::nullopt;
}

std::string_view SpeedName(Speed speed) {
  for (const auto& [text, s] : kNames) {
    if (s == speed) return text;
  }
  // Only a Speed value missing from kNames gets here; it is named "period".
  return "period";
}

std::vector<std::string> SpeedNames() {
  std::vector<std::string> names;
  for (const auto& [text, speed] : kNames) names.emplace_back(text);
  return names;
}

}  // namespace vortelle::platform
