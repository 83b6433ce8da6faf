/*
 * Records the lines DrawKaleidoscope hands to its callback and checks them. It covers the opening
 * lines of KALID 0 on first use, the mirrored groups of eight, the text position left in the
 * settings, that a repeat call draws differently, and that drawing lands on the front page only.
 */
#include "draw/kaleidoscope.hpp"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "support/test_machine.hpp"

namespace vortelle::draw {
namespace {

struct Line {
  int x1, y1, x2, y2, colour;
  bool operator==(const Line&) const = default;
};

// The callback is given every line the figure draws, in order, so tests compare end points and
// colours directly.
std::vector<Line> Record(platform::Machine& machine, show::ShowSettings& settings, int16_t n) {
  std::vector<Line> lines;
  DrawKaleidoscope(machine, settings, n,
                   [&lines](int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour) {
                     lines.push_back({x1, y1, x2, y2, colour});
                   });
  return lines;
}

TEST(Kaleidoscope, FirstUseOfKalid0StartsWithTheKnownLines) {
  testing::TestMachine t;
  show::ShowSettings settings;
  std::vector<Line> lines = Record(t.machine, settings, 0);
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(lines[0], (Line{565, 127, 357, 161, 4}));
  EXPECT_EQ(lines[4], (Line{408, 41, 346, 155, 4}));
  // Each step draws eight lines, so a complete figure's line count is a multiple of eight.
  EXPECT_EQ(lines.size() % 8, 0u);
  EXPECT_GE(settings.TextX, -173);
  EXPECT_LE(settings.TextX, 173);
  EXPECT_GE(settings.TextY, -173);
  EXPECT_LE(settings.TextY, 173);
}

TEST(Kaleidoscope, EveryStepIsMirroredAboutTheCentre) {
  testing::TestMachine t;
  show::ShowSettings settings;
  std::vector<Line> lines = Record(t.machine, settings, 3);
  for (size_t i = 0; i + 8 <= lines.size(); i += 8) {
    const Line& a = lines[i];
    // Lines 1 and 2 are point reflections; line 3 mirrors line 1 across the horizontal axis.
    EXPECT_EQ(lines[i + 1], (Line{640 - a.x1, 350 - a.y1, 640 - a.x2, 350 - a.y2, a.colour}));
    EXPECT_EQ(lines[i + 2], (Line{a.x1, 350 - a.y1, a.x2, 350 - a.y2, a.colour}));
  }
  // The last step's line 3 starts at (cx + 64 a1 / 35, cy + b1); the drift that follows moves
  // a1 and b1 by -2 to 3 before they are left in TextX and TextY.
  const Line& last = lines[lines.size() - 6];
  // lines.size() - 6 is the third line of the last group of eight. Its start y minus the centre
  // row 175 must be within 3 of TextY.
  EXPECT_NEAR(settings.TextY, last.y1 - 175, 3);
}

TEST(Kaleidoscope, ASecondCallWithTheSameNumberDrawsAnotherPattern) {
  testing::TestMachine t;
  show::ShowSettings settings;
  // Both calls share one machine and one settings object, so whatever carries over between calls
  // must change the second figure.
  std::vector<Line> first = Record(t.machine, settings, 7);
  std::vector<Line> second = Record(t.machine, settings, 7);
  EXPECT_NE(first, second);
}

TEST(Kaleidoscope, DrawsOnTheFrontPage) {
  testing::TestMachine t;
  show::ShowSettings settings;
  DrawKaleidoscope(t.machine, settings, 0);
  auto& video = t.machine.video();
  int lit = 0;
  for (int y = 0; y < platform::kScreenHeight; ++y) {
    for (int x = 0; x < platform::kScreenWidth; ++x) lit += video.PixelColour(0, x, y) != 0;
  }
  EXPECT_GT(lit, 1000);
  // The back page must still hold colour 0 in all 640 x 350 pixels.
  EXPECT_EQ(video.PageColours(platform::kBackPage), std::vector<uint8_t>(640 * 350, 0));
}

}  // namespace
}  // namespace vortelle::draw
