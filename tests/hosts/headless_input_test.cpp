/*
 * Checks the name-to-key-string table and the parsers that turn text lists into timed key presses,
 * mouse button presses with optional releases, and timed screenshots.
 */
#include <gtest/gtest.h>

#include <string>

#include "hosts/headless/scripted_input.hpp"
#include "hosts/tick_events_host.hpp"
#include "platform/keyboard.hpp"
#include "platform/mouse.hpp"

namespace vortelle::hosts {
namespace {

using namespace std::string_literals;

// A lowercase name such as 'esc' is accepted, while a single character stands for itself, so 'a'
// and 'A' give different strings.
TEST(KeyNames, GiveBiosKeyStrings) {
  const std::pair<std::string, std::string> kCases[] = {
      {"ENTER", "\r"},
      {"esc", "\x1B"},
      {"SPACE", " "},
      {"TAB", "\t"},
      {"BACKSPACE", "\b"},
      {"COMMA", ","},
      {"UP", "\0\x48"s},
      {"DOWN", "\0\x50"s},
      {"ARROWLEFT", "\0\x4B"s},
      {"ARROWRIGHT", "\0\x4D"s},
      {"HOME", "\0\x47"s},
      {"END", "\0\x4F"s},
      {"PGUP", "\0\x49"s},
      {"PGDN", "\0\x51"s},
      {"INS", "\0\x52"s},
      {"DEL", "\0\x53"s},
      {"F1", "\0\x3B"s},
      {"F10", "\0\x44"s},
      {"F11", "\0\x85"s},
      {"F12", "\0\x86"s},
      {"a", "a"},
      {"A", "A"},
      {"@", "@"},
      {"7", "7"},
  };
  for (const auto& [name, key] : kCases) {
    EXPECT_EQ(platform::KeyStringFromName(name), key) << name;
  }
  // Rejected: an empty name, names not in the table, a known name with more after it, a control
  // byte and a byte above 127.
  for (std::string name : {"", "LEFT", "F13", "ENTERX", "\x01", "\xE9"}) {
    EXPECT_FALSE(platform::KeyStringFromName(name)) << name;
  }
}

TEST(ScriptedInput, ParsesKeysAndButtons) {
  // Items are comma separated as name@tick, or name@press-release for buttons; '@@7' is the key
  // '@' at tick 7.
  auto input = ParseScriptedInput("ENTER@100,RIGHT@120-130,a@5,@@7,left@0");
  ASSERT_TRUE(input) << input.error().message;
  ASSERT_EQ(input->size(), 5u);
  EXPECT_EQ((*input)[0].key, "\r");
  EXPECT_EQ((*input)[0].tick, 100u);
  EXPECT_EQ((*input)[1].button, platform::kMouseRight);
  EXPECT_EQ((*input)[1].tick, 120u);
  EXPECT_EQ((*input)[1].release_tick, 130u);
  EXPECT_EQ((*input)[2].key, "a");
  EXPECT_EQ((*input)[3].key, "@");
  EXPECT_EQ((*input)[4].button, platform::kMouseLeft);
  EXPECT_FALSE((*input)[4].release_tick);
  EXPECT_TRUE(ParseScriptedInput("")->empty());
}

TEST(ScriptedInput, NamesTheBadItem) {
  // The expected text only has to appear within the message; 99999999999 is beyond the 0 to
  // 4294967295 range the tick must fit.
  const std::pair<std::string, std::string> kCases[] = {
      {"ENTER", "'ENTER'"},
      {"ENTER@", "the tick must be a whole number from 0 to 4294967295"},
      {"FOO@3", "unknown key name 'FOO'"},
      {"A@1,,B@2", "''"},
      {"A@-5", "whole number"},
      {"RIGHT@130-120", "after the press"},
      {"A@5-9", "only mouse buttons"},
      {"A@99999999999", "whole number"},
      {"A@1x", "whole number"},
      {"LEFT@1-x", "the release tick must be a whole number"},
  };
  for (const auto& [list, part] : kCases) {
    auto input = ParseScriptedInput(list);
    ASSERT_FALSE(input) << list;
    const std::string& error = input.error().message;
    EXPECT_NE(error.find(part), std::string::npos) << list << ": " << error;
  }
}

TEST(ScriptedInput, ParsesTimedScreenshots) {
  // Only the text before the first '=' is the tick, so the file name may contain '='; no '=', an
  // empty or non-numeric tick, or an empty file is rejected.
  auto shot = ParseTimedScreenshot("120=out/a=b.png");
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->tick, 120u);
  EXPECT_EQ(shot->file, "out/a=b.png");
  for (std::string bad : {"120", "=a.png", "x=a.png", "120="}) {
    EXPECT_FALSE(ParseTimedScreenshot(bad)) << bad;
  }
}

}  // namespace
}  // namespace vortelle::hosts
