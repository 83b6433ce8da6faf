/*
 * Draws text in colour 14 through DrawText with a small GFN font and judges the result by the box
 * and count of colour-14 pixels on the front page. The cases cover how size and bold widen the
 * pen, how a slant shears strokes, clipping of huge sizes and positions, rounding of the advance,
 * and what MeasureText counts.
 */
#include "text/proportional_text.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "support/test_machine.hpp"
#include "text/gfn_font_fixture.hpp"

namespace vortelle::text {
namespace {

using show::ScreenWord;

constexpr int kColour = 14;

// The pixels of one colour on the front page: how many, and their bounding box.
struct Ink {
  int count = 0;
  // The starting values lie outside the screen, so the first pixel found sets all four edges; with
  // no pixels at all, Filled is false.
  int left = 9999, top = 9999, right = -1, bottom = -1;
  // True when every pixel inside the bounding box has the colour, that is, when the ink is one
  // solid rectangle.
  bool Filled() const { return count == (right - left + 1) * (bottom - top + 1); }
};

Ink InkOf(const platform::VideoAdapter& video, int colour = kColour) {
  Ink ink;
  for (int y = 0; y < platform::kScreenHeight; ++y) {
    for (int x = 0; x < platform::kScreenWidth; ++x) {
      if (video.PixelColour(platform::kFrontPage, x, y) != colour) continue;
      ++ink.count;
      ink.left = std::min(ink.left, x);
      ink.right = std::max(ink.right, x);
      ink.top = std::min(ink.top, y);
      ink.bottom = std::max(ink.bottom, y);
    }
  }
  return ink;
}

// A font whose "A" is one stroke of the given pair and whose "B" has width 5 and one point.
struct TextFixture : FontFixture {
  explicit TextFixture(uint8_t a = 0x00, uint8_t b = 0xA0) : FontFixture(Font(a, b)) {
    // Set after loading, so the space keeps its loaded width 3 while every advance gets spacing 4.
    SetCharSpacing(screen, 4);
  }
  static GfnFile Font(uint8_t a, uint8_t b) {
    GfnFile file(4);
    file.Glyph('A', {a, b});
    // Three points: 0x00 to 0x00 is a one-point stroke at the origin, and the odd third point 0x05
    // gives width 5.
    file.Glyph('B', {0x00, 0x00, 0x05});
    return file;
  }
  void Draw(int16_t x, int16_t y, std::string_view text, double size) {
    DrawText(machine_holder.machine, screen, fonts, x, y, text, kColour, size);
  }
  Ink Drawn() const { return InkOf(machine_holder.machine.video()); }
};

struct BoxCase {
  const char* name;
  uint8_t a, b;
  double size;
  bool bold;
  int left, top, right, bottom;  // relative to the text position (100, 50)
};

TEST(ProportionalText, UprightStrokesAreBoxesWithTheirPen) {
  // The default stroke 0x00 to 0xA0 is column 0, rows 0 to 10. At size 1.5, 1 x 1.5 = 1.5 rounds
  // to 2 and 3 x 1.5 = 4.5 rounds to 4, both halves going to even, and a pen of 1 then adds one
  // pixel right and down, giving the box 2..5.
  const BoxCase cases[] = {
      {"size 1", 0x00, 0xA0, 1.0, false, 0, 0, 0, 10},
      {"size 1 bold", 0x00, 0xA0, 1.0, true, 0, 0, 1, 11},
      {"size 2", 0x00, 0x40, 2.0, false, 0, 0, 1, 9},
      {"size 1.1: the pen stays 0", 0x00, 0xA0, 1.1, false, 0, 0, 0, 11},
      {"size 1.5: nibbles 1 and 3 scale to 2 and 4, pen 1", 0x11, 0x33, 1.5, false, 2, 2, 5, 5},
      {"size 3 bold", 0x00, 0x10, 3.0, true, 0, 0, 4, 7},
      {"size 0 is size 1", 0x00, 0xA0, 0.0, false, 0, 0, 0, 10},
      {"negative size is size 1", 0x00, 0xA0, -2.0, false, 0, 0, 0, 10},
      {"size 0.0009 is size 1", 0x00, 0xA0, 0.0009, false, 0, 0, 0, 10},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.name);
    TextFixture f(c.a, c.b);
    f.screen[show::ScreenWord::BoldOn] = c.bold ? -1 : 0;
    f.Draw(100, 50, "A", c.size);
    Ink ink = f.Drawn();
    EXPECT_EQ(ink.left, 100 + c.left);
    EXPECT_EQ(ink.top, 50 + c.top);
    EXPECT_EQ(ink.right, 100 + c.right);
    EXPECT_EQ(ink.bottom, 50 + c.bottom);
    EXPECT_TRUE(ink.Filled());
  }
}

TEST(ProportionalText, ItalicVerticalStrokeLeansByTheShear) {
  TextFixture f;
  f.screen[show::ScreenWord::SlantAngle] = 45;
  f.Draw(100, 50, "A", 1.0);
  const auto& video = f.machine_holder.machine.video();
  EXPECT_EQ(video.PixelColour(platform::kFrontPage, 100, 50), kColour);
  // Row 10 moves left by round(10 x 0.7069) = 7, from x 100 to 93.
  EXPECT_EQ(video.PixelColour(platform::kFrontPage, 93, 60), kColour);
  Ink ink = f.Drawn();
  EXPECT_EQ(ink.count, 11);  // one line, one pixel a row
  EXPECT_EQ(ink.left, 93);
  EXPECT_EQ(ink.right, 100);
}

TEST(ProportionalText, ItalicBoldDrawsTwoLinesEachOneLonger) {
  TextFixture f;
  f.screen[show::ScreenWord::SlantAngle] = 45;
  f.screen[show::ScreenWord::BoldOn] = -1;
  f.Draw(100, 50, "A", 1.0);
  const auto& video = f.machine_holder.machine.video();
  for (auto [x, y] : {std::pair{100, 50}, {101, 50}, {93, 61}, {94, 61}}) {
    EXPECT_EQ(video.PixelColour(platform::kFrontPage, x, y), kColour) << x << "," << y;
  }
  Ink ink = f.Drawn();
  // This is two lines of 12 pixels, each running to row 11.
  EXPECT_EQ(ink.count, 24);
  EXPECT_EQ(ink.bottom, 61);
}

TEST(ProportionalText, ItalicHorizontalStrokeThickensDownwards) {
  TextFixture f(0x20, 0x26);  // row 2, columns 0 to 6
  f.screen[show::ScreenWord::SlantAngle] = 45;
  f.screen[show::ScreenWord::BoldOn] = -1;
  f.Draw(100, 50, "A", 1.0);
  // Row 2 moves left by round(2 x 0.7069) = 1; bold adds a line below, one pixel longer.
  Ink ink = f.Drawn();
  EXPECT_EQ(ink.left, 99);
  EXPECT_EQ(ink.right, 106);
  EXPECT_EQ(ink.top, 52);
  EXPECT_EQ(ink.bottom, 53);
  EXPECT_TRUE(ink.Filled());
}

TEST(ProportionalText, ItalicBelowHalfSizeDrawsOnlyWhenBold) {
  TextFixture f;
  f.screen[show::ScreenWord::SlantAngle] = 45;
  f.Draw(100, 50, "A", 0.4);
  EXPECT_EQ(f.Drawn().count, 0);
  // Without bold nothing was drawn, so the count after this second draw is its own.
  f.screen[show::ScreenWord::BoldOn] = -1;
  f.Draw(100, 50, "A", 0.4);
  EXPECT_GT(f.Drawn().count, 0);
}

TEST(ProportionalText, HugeSizesAndPositionsAreClippedNotWrapped) {
  for (int16_t slant : {90, 45}) {
    SCOPED_TRACE(slant);
    TextFixture f;
    f.screen[show::ScreenWord::SlantAngle] = slant;
    f.screen[show::ScreenWord::BoldOn] = -1;
    // The second draw starts far off the page to the left and below. If nothing at all is drawn,
    // the edges stay at 9999 and still pass.
    f.Draw(630, 340, "AB", 1e9);
    f.Draw(-32768, 32767, "AB", 3000.0);
    Ink ink = f.Drawn();
    EXPECT_GE(ink.left, 600);  // nothing wrapped round to the left or top
    EXPECT_GE(ink.top, 300);
  }
}

TEST(ProportionalText, AdvanceRoundsHalvesToEven) {
  // "B" is 5 wide; with spacing 4 at size 1.5 the advance is 13.5 pixels.
  for (int16_t x : {10, 11}) {
    SCOPED_TRACE(x);
    TextFixture f;
    // From x 10, 10 + 13.5 = 23.5 rounds to 24, and from x 11, 24.5 also rounds to 24.
    f.Draw(x, 50, "BA", 1.5);
    // B draws one 2 x 2 box at x; A's stroke starts at the next position, 24 either way.
    const auto& video = f.machine_holder.machine.video();
    EXPECT_EQ(video.PixelColour(platform::kFrontPage, 24, 60), kColour);
    EXPECT_EQ(video.PixelColour(platform::kFrontPage, 23, 60), 0);
    // At size 1.5 the pen is one pixel, so A's column covers x 24 and 25, and row 60 lies within
    // its scaled rows 50 to 65.
    EXPECT_EQ(video.PixelColour(platform::kFrontPage, 25, 60), kColour);
    EXPECT_EQ(video.PixelColour(platform::kFrontPage, 26, 60), 0);
  }
}

TEST(ProportionalText, CharactersWithoutAGlyphTakeNoRoom) {
  TextFixture f;
  // Bytes 0x80, 0x1E and 0xFF have no glyph entry and are skipped without advancing.
  f.Draw(100, 50,
         std::string_view("\x80\x1E\xFF"
                          "A",
                          4),
         1.0);
  EXPECT_EQ(f.Drawn().left, 100);
  EXPECT_EQ(MeasureText(f.screen, f.fonts, std::string_view("\x80\x1E\xFF", 3)), 0);
  // Code 31 has an empty glyph of width 0: only the spacing.
  EXPECT_EQ(MeasureText(f.screen, f.fonts, "\x1F"), 4);
  f.Draw(0, 0, "", 1.0);
  EXPECT_EQ(MeasureText(f.screen, f.fonts, ""), 0);
}

TEST(ProportionalText, MeasuresWidthPlusSpacingOfEveryCharacter) {
  TextFixture f;
  // A has width 0 and B width 5, each plus spacing 4.
  EXPECT_EQ(MeasureText(f.screen, f.fonts, "AB"), (0 + 4) + (5 + 4));
  // The space keeps its loaded width 3, giving 3 + 4.
  EXPECT_EQ(MeasureText(f.screen, f.fonts, " "), 3 + 4);
}

TEST(ProportionalText, Helv12SpaceMeasuresSevenAfterStartUp) {
  ShippedFontFixture f;
  SetCharSpacing(f.screen, 4);
  // The shipped space took width 3 at spacing 3, so with spacing 4 it now measures 3 + 4.
  EXPECT_EQ(MeasureText(f.screen, f.fonts, " "), 7);
}

}  // namespace
}  // namespace vortelle::text
