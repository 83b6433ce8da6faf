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

}  // namespace
}  // namespace vortelle
