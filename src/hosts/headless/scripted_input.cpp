/*
 * Parses the --keys list: ParseScriptedInput splits on commas, ParseItem separates EVENT from TICK
 * or FROM-TO and resolves the name as a mouse button first, then as a key. The first bad item ends
 * parsing with its error.
 */
#include "hosts/headless/scripted_input.hpp"

#include <charconv>

#include "hosts/tick_events_host.hpp"
#include "platform/keyboard.hpp"
#include "platform/mouse.hpp"
#include "platform/text.hpp"

namespace vortelle::hosts {

namespace {

std::optional<uint16_t> ButtonFromName(std::string_view name) {
  // Names match case-insensitively: 'left' also gives kMouseLeft.
  const std::string upper = platform::AsciiUpper(name);
  if (upper == "LEFT") return platform::kMouseLeft;
  if (upper == "RIGHT") return platform::kMouseRight;
  if (upper == "MIDDLE") return platform::kMouseMiddle;
  return std::nullopt;
}

platform::Result<ScriptedInput> ParseItem(std::string_view item) {
  auto fail = [&](const std::string& why) {
    return platform::Error{"--keys item '" + std::string(item) + "': " + why};
  };
  // The last '@' splits, so '@@5' gives the name '@' at tick 5; '@5' with no name is refused.
  size_t at = item.rfind('@');
  if (at == std::string_view::npos || at == 0) return fail("expected EVENT@TICK");
  std::string_view name = item.substr(0, at);
  std::string_view when = item.substr(at + 1);

  ScriptedInput input;
  // Without a dash, substr(0, npos) is the whole string; 'LEFT@10-20' holds from tick 10 and
  // releases at 20.
  size_t dash = when.find('-');
  std::optional<uint32_t> tick = ParseTick(when.substr(0, dash));
  if (!tick) return fail("the tick must be a whole number from 0 to 4294967295");
  input.tick = *tick;
  if (dash != std::string_view::npos) {
    std::optional<uint32_t> release = ParseTick(when.substr(dash + 1));
    if (!release) return fail("the release tick must be a whole number from 0 to 4294967295");
    // Equal ticks are refused too, so a press lasts at least one tick.
    if (*release <= *tick) return fail("the release tick must come after the press");
    input.release_tick = release;
  }

  if (std::optional<uint16_t> button = ButtonFromName(name)) {
    input.button = *button;
    return input;
  }
  if (input.release_tick) return fail("only mouse buttons (LEFT, RIGHT, MIDDLE) take FROM-TO");
  std::optional<std::string> key = platform::KeyStringFromName(name);
  if (!key) return fail("unknown key name '" + std::string(name) + "'");
  input.key = std::move(*key);
  return input;
}

}  // namespace

platform::Result<std::vector<ScriptedInput>> ParseScriptedInput(std::string_view list) {
  std::vector<ScriptedInput> inputs;
  if (list.empty()) return inputs;
  size_t start = 0;
  for (;;) {
    size_t comma = list.find(',', start);
    // At the last item comma is npos and the substring runs to the end; an empty item, as after a
    // trailing comma, fails in ParseItem for want of '@'.
    std::string_view item = list.substr(start, comma - start);
    platform::Result<ScriptedInput> input = ParseItem(item);
    if (!input) return input.error();
    inputs.push_back(std::move(*input));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return inputs;
}

}  // namespace vortelle::hosts
