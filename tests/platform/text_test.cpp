#include "platform/text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vortelle {
namespace {

TEST(SpellingDistance, CountsSlipsCaseAsideWithASwapAsOne) {
  const std::string long_word(23, 'A');
  struct Case {
    std::string a;
    std::string b;
    size_t distance;
  };
  const Case kCases[] = {
      {"", "", 0},
      {"", "ABC", 3},
      {"Sunset.pcx", "SUNSET.PCX", 0},
      {"SUNSET", "SUNSAT", 1},   // changed
      {"SUNSET", "SUNST", 1},    // dropped
      {"SUNSET", "SUNSETS", 1},  // added
      {"SUNSET", "SUNSTE", 1},   // neighbours swapped
      {"SUNSET", "USNSTE", 2},
      {"AB", "BA", 1},
      // A swapped pair is not edited again: three slips, where free edits would take two.
      {"CA", "ABC", 3},
      // Words are cut to 24 characters: the 24th still counts, nothing after it.
      {long_word + "X", long_word + "Y", 1},
      {long_word + "X" + "YZ", long_word + "X" + "QQQQ", 0},
      // Letters fold in ASCII only; code page 437 bytes compare as they are.
      {"\x80", "\x87", 1},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(platform::SpellingDistance(c.a, c.b), c.distance) << c.a << " / " << c.b;
    EXPECT_EQ(platform::SpellingDistance(c.b, c.a), c.distance) << c.b << " / " << c.a;
  }
}

// The text screen as a terminal shows it: code page 437's characters in UTF-8, and nothing a
// terminal would obey, not even an escape sequence spelt out in the show's own text.
TEST(TextScreenForTerminal, ShowsTheCharactersOfCodePage437AndNoControl) {
  EXPECT_EQ(platform::TextScreenForTerminal("A\x1B]52;c;SGk=\x07Z"), "A\\x1B]52;c;SGk=\\x07Z");
  EXPECT_EQ(platform::TextScreenForTerminal("\x82t\x82 \xB0\xDB\xE1\xFE"),
            "\u00E9t\u00E9 \u2591\u2588\u00DF\u25A0");
  // 8-bit controls are letters of code page 437; its blank FFh and DEL are written out.
  EXPECT_EQ(platform::TextScreenForTerminal("\x9B\x9D\xFF\x7F\n"), "\u00A2\u00A5\\xFF\\x7F\\x0A");
}

TEST(EscapeForUtf8Terminal, KeepsPrintableUtf8AndEscapesEveryOtherByte) {
  struct Case {
    std::string text;
    std::string shown;
  };
  const Case kCases[] = {
      {"plain \\ text", "plain \\ text"},
      {"\xC3\xA9t\xC3\xA9 \xE2\x96\x91 \xF0\x9F\x8E\x9E",
       "\xC3\xA9t\xC3\xA9 \xE2\x96\x91 \xF0\x9F\x8E\x9E"},
      // C0 controls and DEL; OSC 52 (set the clipboard) with its BEL.
      {"\x1B]52;c;SGk=\x07\x7F", "\\x1B]52;c;SGk=\\x07\\x7F"},
      // The 8-bit CSI and OSC, raw and in UTF-8.
      {"\x9B"
       "2J\xC2\x9B"
       "2J\xC2\x9D",
       "\\x9B2J\\xC2\\x9B2J\\xC2\\x9D"},
      // U+00A0, the first character after the controls, stays.
      {"\xC2\xA0", "\xC2\xA0"},
      // Overlong, a surrogate, beyond U+10FFFF, cut short.
      {"\xC0\x9B", "\\xC0\\x9B"},
      {"\xE0\x82\x9B", "\\xE0\\x82\\x9B"},
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},
      {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
      {"\xE2\x96", "\\xE2\\x96"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(platform::EscapeForUtf8Terminal(c.text), c.shown) << c.shown;
  }
}

}  // namespace
}  // namespace vortelle
