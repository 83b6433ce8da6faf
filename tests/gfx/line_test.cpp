/*
 * Checks gfx::DrawLine down to the video registers. It covers the exact pixels of short, reversed
 * and partly off-screen lines, and that nothing else on a patterned screen changes. It also checks
 * the registers left behind, the combine modes picked by the colour's high byte, that two XOR
 * draws cancel, the memory accesses per line and that huge end points stay inside the displayed
 * bytes. DrawBorder's frame is checked last.
 */
#include "gfx/line.hpp"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "draw/border.hpp"
#include "support/pixels.hpp"
#include "support/test_machine.hpp"

namespace vortelle {
namespace {

using platform::GraphicsRegister;
using platform::kFrontPage;
using platform::kScreenHeight;
using platform::kScreenWidth;
using testing::LitPixels;
using testing::Pixels;

// Inclusive at both ends: Row(3, 6, 7) holds the four pixels x = 3 to 6 on row 7.
Pixels Row(int left, int right, int y) {
  Pixels p;
  for (int x = left; x <= right; ++x) p.insert({x, y});
  return p;
}

// Gives neighbouring pixels different colours from 0 to 15, so a stray write or a wrong combine
// shows up; for example, (8, 0) gives (40 + 0 + 1) % 16 = 9.
int PatternColour(int x, int y) { return (x * 5 + y * 3 + x / 8) % 16; }

void PaintPattern(platform::VideoAdapter& video) {
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x)
      video.SetPixelColour(kFrontPage, x, y, PatternColour(x, y));
  }
}

struct LineCase {
  int16_t x1, y1, x2, y2;
  Pixels pixels;
};

class DrawLinePixelsTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(DrawLinePixelsTest, DrawsTheListedPixels) {
  const LineCase& c = GetParam();
  testing::TestMachine t;
  gfx::DrawLine(t.machine.video(), c.x1, c.y1, c.x2, c.y2, 12);
  EXPECT_EQ(LitPixels(t.machine.video()), c.pixels);
}

// Reversing (0,0)-(4,2) lights (1,0) and (3,1) where the forward walk lights (1,1) and (3,2). The
// vertical (5,8)-(5,3) still lights all six pixels from y 3 to 8.
INSTANTIATE_TEST_SUITE_P(
    Cases, DrawLinePixelsTest,
    ::testing::Values(LineCase{10, 10, 10, 10, {{10, 10}}},
                      LineCase{100, 50, 20, 50, Row(20, 100, 50)},
                      LineCase{0, 0, 639, 0, Row(0, 639, 0)}, LineCase{3, 7, 6, 7, Row(3, 6, 7)},
                      // Where the decision value is 0 the walk's direction decides.
                      LineCase{0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
                      LineCase{4, 2, 0, 0, {{4, 2}, {3, 1}, {2, 1}, {1, 0}, {0, 0}}},
                      LineCase{0, 0, 1, 4, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {1, 4}}},
                      LineCase{7, 3, 4, 6, {{7, 3}, {6, 4}, {5, 5}, {4, 6}}},
                      LineCase{5, 8, 5, 3, {{5, 3}, {5, 4}, {5, 5}, {5, 6}, {5, 7}, {5, 8}}},
                      // Points off the screen: only the pixels on it are drawn.
                      LineCase{-5, 5, 5, 5, Row(0, 5, 5)},
                      LineCase{-3, -3, 2, 2, {{0, 0}, {1, 1}, {2, 2}}},
                      LineCase{700, 10, 800, 10, {}}, LineCase{10, 350, 10, 400, {}}));

// Each line is first drawn on a blank screen to learn its pixels, then over the pattern in colour
// 13. Only those pixels may turn 13, and every other pixel must keep its pattern colour.
TEST(DrawLine, ChangesOnlyItsOwnPixelsAndRestoresTheRegisters) {
  for (auto [x1, y1, x2, y2] : std::vector<std::array<int16_t, 4>>{
           {3, 2, 300, 2}, {5, 9, 240, 80}, {17, 40, 19, 300}, {630, 349, 2, 200}}) {
    testing::TestMachine blank;
    gfx::DrawLine(blank.machine.video(), x1, y1, x2, y2, 1);
    Pixels line = LitPixels(blank.machine.video());

    testing::TestMachine t;
    auto& video = t.machine.video();
    PaintPattern(video);
    gfx::DrawLine(video, x1, y1, x2, y2, 0x000D);
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        int want = line.count({x, y}) ? 13 : PatternColour(x, y);
        ASSERT_EQ(video.PixelColour(kFrontPage, x, y), want) << x << "," << y;
      }
    }
    EXPECT_EQ(video.Graphics(GraphicsRegister::EnableSetReset), 0);
    EXPECT_EQ(video.Graphics(GraphicsRegister::DataRotate), 0);
    EXPECT_EQ(video.Graphics(GraphicsRegister::BitMask), 0xFF);
    EXPECT_EQ(video.Graphics(GraphicsRegister::Mode) & 0x03, 0);
    EXPECT_EQ(video.Graphics(GraphicsRegister::SetReset), 0x0D);  // keeps the last colour
    EXPECT_EQ(video.MapMask(), 0x0F);
  }
}

// Colour 6 sits in the low byte. Each case's combine computes the expected pixel from the pattern
// colour beneath it, checked along the whole of row 20 and at one point of the vertical line.
TEST(DrawLine, HighByteCombinesWithThePixelsThere) {
  struct Case {
    int16_t colour;
    int (*combine)(int old_colour);
  };
  const Case cases[] = {
      {0x0806, [](int c) { return c & 6; }},  // AND
      {0x1006, [](int c) { return c | 6; }},  // OR
      {0x1806, [](int c) { return c ^ 6; }},  // XOR
      {0x0706, [](int) { return 6; }},        // rotate bits only: still replace
  };
  for (const Case& c : cases) {
    testing::TestMachine t;
    auto& video = t.machine.video();
    PaintPattern(video);
    gfx::DrawLine(video, 2, 20, 200, 20, c.colour);  // partial and whole bytes
    gfx::DrawLine(video, 9, 30, 9, 40, c.colour);    // vertical
    for (int x = 0; x < kScreenWidth; ++x) {
      int want = x >= 2 && x <= 200 ? c.combine(PatternColour(x, 20)) : PatternColour(x, 20);
      ASSERT_EQ(video.PixelColour(kFrontPage, x, 20), want) << std::hex << c.colour << " x=" << x;
    }
    EXPECT_EQ(video.PixelColour(kFrontPage, 9, 35), c.combine(PatternColour(9, 35)));
  }
}

TEST(DrawLine, XorTwiceRestoresTheScreen) {
  testing::TestMachine t;
  auto& video = t.machine.video();
  PaintPattern(video);
  std::vector<uint8_t> before = video.PageColours(kFrontPage);
  const std::array<int16_t, 4> lines[] = {
      {0, 0, 639, 0}, {1, 5, 400, 300}, {600, 10, 601, 349}, {320, 175, 320, 175}};
  for (int pass = 0; pass < 2; ++pass) {
    for (auto [x1, y1, x2, y2] : lines) gfx::DrawLine(video, x1, y1, x2, y2, 0x180B);
    // The first pass must change the screen, so the final equality cannot pass with lines that
    // draw nothing.
    if (pass == 0) {
      EXPECT_NE(video.PageColours(kFrontPage), before);
    }
  }
  EXPECT_EQ(video.PageColours(kFrontPage), before);
}

// The screen is 640 pixels wide, so a full row spans 80 bytes. A vertical line over all 350 rows
// costs 350 reads and 350 writes.
TEST(DrawLine, MergesPixelsOfOneByteIntoOneReadAndWrite) {
  testing::TestMachine t;
  auto& video = t.machine.video();
  uint64_t start = video.Accesses();
  gfx::DrawLine(video, 0, 0, 639, 0, 3);  // 80 bytes: a read and a write each
  EXPECT_EQ(video.Accesses() - start, 160u);
  start = video.Accesses();
  gfx::DrawLine(video, 0, 10, 15, 11, 3);  // two runs of eight pixels, one per byte and row
  EXPECT_EQ(video.Accesses() - start, 4u);
  start = video.Accesses();
  gfx::DrawLine(video, 5, 0, 5, 349, 3);  // one pixel a row
  EXPECT_EQ(video.Accesses() - start, 700u);
}

// End points at the int16_t limits must not make a line write past the displayed bytes: each
// plane's offsets from kDisplayedBytes up to kPlaneBytes must still read 0.
TEST(DrawLine, WildEndPointsWriteNothingOutsideTheFrontPage) {
  testing::TestMachine t;
  auto& video = t.machine.video();
  const std::array<int16_t, 4> lines[] = {{-32768, -32768, 32767, 32767},
                                          {600, 0, 32767, 300},
                                          {10, -5000, 12, 30000},
                                          {-1, 349, 640, 350}};
  for (auto [x1, y1, x2, y2] : lines) gfx::DrawLine(video, x1, y1, x2, y2, 15);
  EXPECT_TRUE(LitPixels(video).count({0, 0}));  // the big diagonal crosses the screen
  for (int plane = 0; plane < 4; ++plane) {
    for (uint32_t offset = platform::kDisplayedBytes; offset < platform::kPlaneBytes; ++offset) {
      ASSERT_EQ(video.Peek(plane, offset), 0) << plane << ":" << offset;
    }
  }
}

// The frame covers the four leftmost and rightmost columns and the two top and bottom rows,
// leaving only (3, 2) unpainted. Every pixel inside must stay 0.
TEST(DrawBorder, FramesTheScreenAndLeavesPixel3_2) {
  testing::TestMachine t;
  auto& video = t.machine.video();
  draw::DrawBorder(video, 9);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      bool frame = (x < 4 || x > 635 || y < 2 || y > 347) && !(x == 3 && y == 2);
      ASSERT_EQ(video.PixelColour(kFrontPage, x, y), frame ? 9 : 0) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace vortelle
