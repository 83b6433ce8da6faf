#include "hosts/pc_keys.hpp"

#include <gtest/gtest.h>

#include <string>

#include "hosts/drawing_pace.hpp"

namespace vortelle {
namespace {

TEST(PcKeys, TextBecomesCodePage437) {
  EXPECT_EQ(hosts::KeyStringForText("a"), "a");
  EXPECT_EQ(hosts::KeyStringForText(" "), " ");
  EXPECT_EQ(hosts::KeyStringForText("\xC3\xA9"), "\x82");   // é
  EXPECT_EQ(hosts::KeyStringForText("\xC3\x9F"), "\xE1");   // ß
  EXPECT_EQ(hosts::KeyStringForText("\xE2\x82\xAC"), "?");  // € has no code: still a key
  EXPECT_EQ(hosts::KeyStringForText("\xC3"), "?");          // cut short
  EXPECT_EQ(hosts::KeyStringForText("\x1B"), "");           // control codes come as keys
}

TEST(PcKeys, FunctionKeysHaveTheirScanCodes) {
  EXPECT_EQ(hosts::FunctionKey(1), std::string("\0\x3B", 2));
  EXPECT_EQ(hosts::FunctionKey(10), std::string("\0\x44", 2));
  EXPECT_EQ(hosts::FunctionKey(11), std::string("\0\x85", 2));
  EXPECT_EQ(hosts::FunctionKey(12), std::string("\0\x86", 2));
  EXPECT_EQ(hosts::FunctionKey(13), "");
}

TEST(DrawingPace, SleepsWhenAheadAndCatchesUpWithinALimit) {
  struct Case {
    uint64_t emulated_us;
    uint64_t wall_us;
    std::optional<uint64_t> sleep_until;
    uint64_t emulated_after;
  };
  const Case cases[] = {
      {10'000, 10'000, std::nullopt, 10'000},   // in step
      {13'999, 10'000, std::nullopt, 13'999},   // within the slack
      {14'000, 10'000, 14'000, 14'000},         // ahead: sleep
      {50'000, 140'000, std::nullopt, 50'000},  // behind: drawing makes it up
      {50'000, 1'000'000, std::nullopt, 1'000'000 - hosts::kCatchUpUs},  // too far: clock moves
  };
  for (const Case& c : cases) {
    platform::Clock clock;
    clock.AdvanceTo(c.emulated_us);
    EXPECT_EQ(hosts::PaceDrawing(clock, c.wall_us), c.sleep_until) << c.emulated_us;
    EXPECT_EQ(clock.NowMicroseconds(), c.emulated_after) << c.emulated_us;
  }
}

}  // namespace
}  // namespace vortelle
