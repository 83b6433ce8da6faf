#include "gfx/primitives.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "support/pixels.hpp"
#include "support/test_machine.hpp"

namespace vortelle {
namespace {

using platform::GraphicsRegister;
using platform::kBackPage;
using platform::kFrontPage;
using platform::kScreenHeight;
using platform::kScreenWidth;
using testing::LitPixels;
using testing::Pixels;

Pixels LineOnBlank(int x1, int y1, int x2, int y2) {
  testing::TestMachine t;
  gfx::PlotLine(t.machine.video(), static_cast<int16_t>(x1), static_cast<int16_t>(y1),
                static_cast<int16_t>(x2), static_cast<int16_t>(y2), 2);
  return LitPixels(t.machine.video());
}

// A pattern in which neighbouring pixels of one byte have different colours, so a write that
// spills into a neighbour shows.
int PatternColour(int x, int y) { return (x * 7 + y * 3 + x / 8) % 16; }

void PaintPattern(platform::VideoAdapter& video, uint32_t page) {
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) video.SetPixelColour(page, x, y, PatternColour(x, y));
  }
}

// Leaves the adapter in a state no routine should rely on: other write mode, XOR, planes
// masked, set/reset on.
void ScrambleRegisters(platform::VideoAdapter& video) {
  video.WriteGraphics(GraphicsRegister::Mode, 0x02);
  video.WriteGraphics(GraphicsRegister::DataRotate, 0x18);
  video.WriteGraphics(GraphicsRegister::BitMask, 0x0F);
  video.WriteGraphics(GraphicsRegister::EnableSetReset, 0x05);
  video.WriteGraphics(GraphicsRegister::SetReset, 0x0A);
  video.WriteSequencer(platform::SequencerRegister::MapMask, 0x03);
}

void ExpectDefaultRegisters(const platform::VideoAdapter& video) {
  EXPECT_EQ(video.MapMask(), 0x0F);
  EXPECT_EQ(video.Graphics(GraphicsRegister::Mode) & 0x03, 0);
  EXPECT_EQ(video.Graphics(GraphicsRegister::BitMask), 0xFF);
  EXPECT_EQ(video.Graphics(GraphicsRegister::EnableSetReset), 0);
  EXPECT_EQ(video.Graphics(GraphicsRegister::DataRotate), 0);
}

struct BoxCase {
  int x1, y1, x2, y2, colour;
  int left, top, right, bottom;  // the pixels expected to change
  int drawn_colour;
};

class FillBoxTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(FillBoxTest, PaintsExactlyTheClippedBoxOverAPattern) {
  const BoxCase& c = GetParam();
  testing::TestMachine t;
  auto& video = t.machine.video();
  PaintPattern(video, kFrontPage);
  ScrambleRegisters(video);
  gfx::FillBox(video, static_cast<int16_t>(c.x1), static_cast<int16_t>(c.y1),
               static_cast<int16_t>(c.x2), static_cast<int16_t>(c.y2),
               static_cast<int16_t>(c.colour));
  int wrong = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      bool inside = x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
      int want = inside ? c.drawn_colour : PatternColour(x, y);
      if (video.PixelColour(kFrontPage, x, y) != want && wrong++ < 5) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
      }
    }
  }
  EXPECT_EQ(wrong, 0);
  ExpectDefaultRegisters(video);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FillBoxTest,
    ::testing::Values(BoxCase{0, 0, 640, 350, 4, 0, 0, 639, 349, 4},        // whole screen
                      BoxCase{10, 20, 5, 15, 2, 5, 15, 10, 20, 2},          // corners swapped
                      BoxCase{0, 0, 0, 0, 40, 0, 0, 0, 0, 15},              // 16..255 is white
                      BoxCase{3, 7, 4, 9, 0x0105, 3, 7, 4, 9, 5},           // high byte ignored
                      BoxCase{-50, -5, 9, 2, -1, 0, 0, 9, 2, 15},           // FFh, cut at top left
                      BoxCase{17, 100, 630, 100, 9, 17, 100, 630, 100, 9},  // one row, many bytes
                      BoxCase{631, 340, 700, 400, 6, 631, 340, 639, 349, 6}));

TEST(FillBox, OffScreenBoxDrawsNothing) {
  testing::TestMachine t;
  gfx::FillBox(t.machine.video(), 640, 0, 700, 349, 3);
  gfx::FillBox(t.machine.video(), -20, -20, -1, 349, 3);
  EXPECT_TRUE(LitPixels(t.machine.video()).empty());
}

struct LineCase {
  int x1, y1, x2, y2;
  Pixels pixels;
};

class PlotLinePixelsTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(PlotLinePixelsTest, DrawsTheListedPixels) {
  const LineCase& c = GetParam();
  EXPECT_EQ(LineOnBlank(c.x1, c.y1, c.x2, c.y2), c.pixels);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlotLinePixelsTest,
    ::testing::Values(
        // A flat line steps down once the exact line is a quarter pixel past the row, where the
        // midpoint rule would still draw (1, 0).
        LineCase{0, 0, 4, 1, {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}},
        LineCase{4, 1, 0, 0, {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}},
        LineCase{0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        LineCase{0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        // Steep lines step across a column by the same rule.
        LineCase{0, 0, 1, 4, {{0, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}}},
        LineCase{10, 10, 10, 10, {{10, 10}}},
        LineCase{5, 8, 5, 5, {{5, 5}, {5, 6}, {5, 7}, {5, 8}}},
        // The left end is cut to the edge at the crossing rounded to nearest: y 1.5 becomes 2;
        // at x = 2 the exact line is 0.4 below row 2, past the quarter, so the walk steps.
        LineCase{-5, 0, 5, 3, {{0, 2}, {1, 2}, {2, 3}, {3, 3}, {4, 3}, {5, 3}}},
        LineCase{-10, 5, 10, 5,
                 [] {
                   Pixels p;
                   for (int x = 0; x <= 10; ++x) p.insert({x, 5});
                   return p;
                 }()},
        LineCase{0, 349, 639, 349,
                 [] {
                   Pixels p;
                   for (int x = 0; x < kScreenWidth; ++x) p.insert({x, 349});
                   return p;
                 }()},
        LineCase{640, 0, 700, 10, {}},    // both ends right of the screen
        LineCase{-30, 400, 20, 360, {}},  // both below
        // The widest arguments: cut at both ends to the diagonal from (0, 0) to (349, 349).
        LineCase{-32768, -32768, 32767, 32767,
                 [] {
                   Pixels p;
                   for (int i = 0; i < kScreenHeight; ++i) p.insert({i, i});
                   return p;
                 }()},
        // Crosses x = 0 at y = -0.5, which rounds away from the screen: nothing is drawn.
        LineCase{-100, 100, 100, -101, {}}));

TEST(PlotLine, CutAtTheRightEdgeWalksToTheCutPoint) {
  // The second end point (640, 350) is cut to the right edge with e = -1, q = 8, r = -30,
  // f = -1 and h = -1: y = 350 - 8 - 1 = 341.
  Pixels cut = LineOnBlank(600, 0, 640, 350);
  EXPECT_EQ(cut, LineOnBlank(600, 0, 639, 341));
  EXPECT_EQ(cut.size(), 342u);
  EXPECT_TRUE(cut.count({639, 341}));
}

TEST(PlotLine, SamePixelsInBothDirectionsAndEndPointsIncluded) {
  std::srand(7);
  for (int i = 0; i < 60; ++i) {
    int x1 = std::rand() % kScreenWidth, y1 = std::rand() % kScreenHeight;
    int x2 = std::rand() % kScreenWidth, y2 = std::rand() % kScreenHeight;
    if (i % 3 == 0) x2 = std::min(kScreenWidth - 1, x1 + std::rand() % 4);  // near vertical
    Pixels forward = LineOnBlank(x1, y1, x2, y2);
    EXPECT_EQ(forward, LineOnBlank(x2, y2, x1, y1)) << x1 << "," << y1 << " " << x2 << "," << y2;
    EXPECT_TRUE(forward.count({x1, y1}) && forward.count({x2, y2}));
    size_t major = static_cast<size_t>(std::max(std::abs(x2 - x1), std::abs(y2 - y1)));
    EXPECT_EQ(forward.size(), major + 1);
  }
}

TEST(PlotLine, KeepsTheOtherPixelsOfEveryByteAndTheRegisterDefaults) {
  Pixels line = LineOnBlank(3, 2, 200, 40);
  testing::TestMachine t;
  auto& video = t.machine.video();
  PaintPattern(video, kFrontPage);
  ScrambleRegisters(video);
  gfx::PlotLine(video, 3, 2, 200, 40, 0x1C);  // low byte 1Ch: white
  for (int y = 0; y < 45; ++y) {
    for (int x = 0; x < 210; ++x) {
      int want = line.count({x, y}) ? 15 : PatternColour(x, y);
      ASSERT_EQ(video.PixelColour(kFrontPage, x, y), want) << x << "," << y;
    }
  }
  ExpectDefaultRegisters(video);
}

TEST(CopyWholePage, FrontEqualsBackAndBackIsUnchanged) {
  testing::TestMachine t;
  auto& video = t.machine.video();
  PaintPattern(video, kBackPage);
  gfx::FillBox(video, 0, 0, 639, 349, 9);
  std::vector<uint8_t> back = video.PageColours(kBackPage);
  // The copy sets the write mode and map mask it needs; the bit mask has no say in write mode 1.
  video.WriteGraphics(GraphicsRegister::Mode, 0x02);
  video.WriteGraphics(GraphicsRegister::BitMask, 0x0F);
  video.WriteSequencer(platform::SequencerRegister::MapMask, 0x03);
  gfx::CopyWholePage(video);
  EXPECT_EQ(video.PageColours(kFrontPage), back);
  EXPECT_EQ(video.PageColours(kBackPage), back);
  EXPECT_EQ(video.MapMask(), 0x0F);
  EXPECT_EQ(video.Graphics(GraphicsRegister::Mode) & 0x03, 0);
}

}  // namespace
}  // namespace vortelle
