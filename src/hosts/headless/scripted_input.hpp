#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.hpp"

namespace vortelle::hosts {

// One item of a headless run's scripted input: a keystroke that arrives at a tick, or a mouse
// button held down from a tick (for ever, or until release_tick).
struct ScriptedInput {
  uint32_t tick = 0;
  std::string key;      // the key string; empty for a mouse button
  uint16_t button = 0;  // platform::kMouseLeft, kMouseRight or kMouseMiddle
  std::optional<uint32_t> release_tick;
};

// Parses a comma-separated list of EVENT@TICK items: a key name (platform::KeyStringFromName:
// ENTER, ESC, F1, UP, ARROWLEFT, a single character, ...) or LEFT, RIGHT, MIDDLE for a mouse
// button, which may be released with EVENT@FROM-TO. An empty list is no input. A bad item fails
// with a message that names it.
platform::Result<std::vector<ScriptedInput>> ParseScriptedInput(std::string_view list);

}  // namespace vortelle::hosts
