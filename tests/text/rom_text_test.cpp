/*
 * Writes text cells of the 8x14 ROM font with PrintRomText on a 640x350 page of 80 columns by 25
 * rows, counted from 1. The tests check cell pixels against the font bitmap, wrapping at column
 * 80, which colour bits are used, clipping off the page, and the graphics controller state
 * afterwards.
 */
#include "text/rom_text.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/rom_font.hpp"
#include "support/test_machine.hpp"

namespace vortelle::text {
namespace {

using platform::GraphicsRegister;

// Whether the cell at (row, column) shows character `ch` in the two colours, every pixel.
::testing::AssertionResult CellShows(const platform::VideoAdapter& video, int row, int column,
                                     uint8_t ch, int foreground, int background) {
  const auto& font = platform::RomFont8x14();
  for (int line = 0; line < 14; ++line) {
    // The font holds 14 bytes per character, one per pixel row, and bit 7 is the leftmost pixel.
    uint8_t bits = font[ch * 14 + line];
    for (int p = 0; p < 8; ++p) {
      int want = (bits >> (7 - p)) & 1 ? foreground : background;
      int x = 8 * (column - 1) + p;
      int y = 14 * (row - 1) + line;
      int got = video.PixelColour(platform::kFrontPage, x, y);
      if (got != want) {
        return ::testing::AssertionFailure()
               << "pixel (" << x << ", " << y << ") is " << got << ", not " << want;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// How many front-page pixels have another colour than `colour`.
int PixelsNotOfColour(const platform::VideoAdapter& video, int colour) {
  int count = 0;
  for (int y = 0; y < platform::kScreenHeight; ++y) {
    for (int x = 0; x < platform::kScreenWidth; ++x) {
      count += video.PixelColour(platform::kFrontPage, x, y) != colour;
    }
  }
  return count;
}

TEST(RomText, WritesOpaqueCellsAndLeavesTheControllerInItsDefaultState) {
  testing::TestMachine t;
  auto& video = t.machine.video();
  for (int x = 0; x < 16; ++x) video.SetPixelColour(platform::kFrontPage, x, 3, 6);  // old ink
  // In attribute 0x010F the high byte is the background, 1, and the low byte is the foreground,
  // 15. The old ink at row 3 is painted over.
  PrintRomText(t.machine, 1, 1, "A\x01", 0x010F);
  EXPECT_TRUE(CellShows(video, 1, 1, 'A', 15, 1));
  EXPECT_TRUE(CellShows(video, 1, 2, 0x01, 15, 1));  // control codes are glyphs too
  EXPECT_EQ(video.Graphics(GraphicsRegister::Mode), 0);
  EXPECT_EQ(video.Graphics(GraphicsRegister::BitMask), 0xFF);
  EXPECT_EQ(video.Graphics(GraphicsRegister::DataRotate), 0);
  EXPECT_EQ(video.Graphics(GraphicsRegister::ColourDontCare), 0x0F);
  EXPECT_EQ(video.MapMask(), 0x0F);
}

TEST(RomText, WrapsFromColumn80ToTheNextRow) {
  testing::TestMachine t;
  auto& video = t.machine.video();
  PrintRomText(t.machine, 2, 79, "VWXYZ", 0x0007);
  EXPECT_TRUE(CellShows(video, 2, 79, 'V', 7, 0));
  EXPECT_TRUE(CellShows(video, 2, 80, 'W', 7, 0));
  EXPECT_TRUE(CellShows(video, 3, 1, 'X', 7, 0));
  EXPECT_TRUE(CellShows(video, 3, 3, 'Z', 7, 0));
  // Column 4 of row 3 was never written, so it is all colour 0.
  EXPECT_TRUE(CellShows(video, 3, 4, ' ', 0, 0));
}

TEST(RomText, OnlyTheLowFourBitsOfEachColourCount) {
  testing::TestMachine t;
  // Background 0x13 keeps 3 and foreground 18 keeps 2.
  PrintRomText(t.machine, 5, 10, "M", (0x13 << 8) | 18);
  EXPECT_TRUE(CellShows(t.machine.video(), 5, 10, 'M', 2, 3));
}

TEST(RomText, EmptyTextChangesNoPixel) {
  testing::TestMachine t;
  PrintRomText(t.machine, 1, 1, "", 0x010F);
  EXPECT_EQ(PixelsNotOfColour(t.machine.video(), 0), 0);
}

TEST(RomText, CellsOffThePageAreNotWritten) {
  testing::TestMachine t;
  auto& video = t.machine.video();
  // Row 25 is the last on the page: "B" would go to row 26, below it.
  PrintRomText(t.machine, 25, 80, "AB", 0x0F0F);
  // Row 0 and column 0 are above and left of the page.
  PrintRomText(t.machine, 0, 5, "CD", 0x0F0F);
  // Column 0 drops E, and F goes to column 1 of row 3.
  PrintRomText(t.machine, 3, 0, "EF", 0x0707);
  // Colours 15 on 15 and 7 on 7 fill every pixel of a cell, so each written cell counts 8 x 14 =
  // 112.
  EXPECT_EQ(PixelsNotOfColour(video, 0), 14 * 8 + 14 * 8);  // A, and F at row 3 column 1
  EXPECT_TRUE(CellShows(video, 3, 1, 'F', 7, 7));
  // Bytes past the displayed ones but inside the page stay zero in every plane, so the cell that
  // would be row 26 was not drawn there either.
  for (uint32_t offset = platform::kDisplayedBytes; offset < platform::kPageBytes; ++offset) {
    for (int plane = 0; plane < 4; ++plane) ASSERT_EQ(video.Peek(plane, offset), 0);
  }
}

}  // namespace
}  // namespace vortelle::text
