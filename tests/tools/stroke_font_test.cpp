// From bitmaps to strokes: placing glyphs on the grid, opening dot gaps, covering with bars.

#include "lib/stroke_font.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace vortelle::tools {
namespace {

// A grid drawn as text: '#' lit, anything else not; rows from the top, columns from the left.
GlyphGrid Grid(const std::vector<std::string>& rows) {
  GlyphGrid grid{};
  for (size_t y = 0; y < rows.size(); ++y) {
    for (size_t x = 0; x < rows[y].size(); ++x) grid[y][x] = rows[y][x] == '#';
  }
  return grid;
}

std::string Text(const GlyphGrid& grid) {
  std::string text;
  for (const auto& row : grid) {
    for (bool lit : row) text += lit ? '#' : '.';
    text += '\n';
  }
  return text;
}

// The pixels the bars cover, failing the test when a bar is not one pixel thick or leaves the
// grid.
GlyphGrid Covered(const std::vector<Bar>& bars) {
  GlyphGrid covered{};
  for (const Bar& b : bars) {
    EXPECT_TRUE(b.x1 == b.x2 || b.y1 == b.y2) << "a bar of two dimensions";
    EXPECT_TRUE(b.x1 <= b.x2 && b.y1 <= b.y2);
    EXPECT_TRUE(b.x1 >= 0 && b.y1 >= 0 && b.x2 < kGlyphGrid && b.y2 < kGlyphGrid);
    for (int y = b.y1; y <= b.y2; ++y) {
      for (int x = b.x1; x <= b.x2; ++x) covered[y][x] = true;
    }
  }
  return covered;
}

TEST(CoverWithBars, CoversExactlyTheLitPixels) {
  // Letters, a diagonal, a full grid and a checkerboard (the most bars a grid can need: every
  // pixel alone), then many random grids of every density.
  std::vector<GlyphGrid> grids = {
      Grid({"..#..", ".#.#.", "#...#", "#####", "#...#", "#...#"}),
      Grid({"#", ".#", "..#", "...#", "....#"}),
      Grid(std::vector<std::string>(16, std::string(16, '#'))),
  };
  GlyphGrid checkerboard{};
  for (int y = 0; y < kGlyphGrid; ++y) {
    for (int x = 0; x < kGlyphGrid; ++x) checkerboard[y][x] = (x + y) % 2 == 0;
  }
  grids.push_back(checkerboard);
  std::mt19937 random(12345);
  for (int i = 0; i < 300; ++i) {
    std::bernoulli_distribution lit(i / 300.0);
    GlyphGrid grid{};
    for (auto& row : grid) {
      for (auto&& pixel : row) pixel = lit(random);
    }
    grids.push_back(grid);
  }
  for (const GlyphGrid& grid : grids) {
    const std::vector<Bar> bars = CoverWithBars(grid);
    ASSERT_EQ(Text(Covered(bars)), Text(grid));
    // Drawing order: top to bottom, then left to right.
    for (size_t i = 1; i < bars.size(); ++i) {
      ASSERT_TRUE(bars[i - 1].y1 < bars[i].y1 ||
                  (bars[i - 1].y1 == bars[i].y1 && bars[i - 1].x1 <= bars[i].x1));
    }
  }
}

TEST(CoverWithBars, MergesRunsWhereTheyTouch) {
  // An L is one stem and one foot, and a T one bar and one stem: the longest runs win, and each
  // bar is a whole run, so bars overlap where they meet.
  EXPECT_EQ(CoverWithBars(Grid({"#", "#", "#", "####"})),
            (std::vector<Bar>{{0, 0, 0, 3}, {0, 3, 3, 3}}));
  EXPECT_EQ(CoverWithBars(Grid({"#####", "..#", "..#", "..#"})),
            (std::vector<Bar>{{0, 0, 4, 0}, {2, 0, 2, 3}}));
  EXPECT_TRUE(CoverWithBars(GlyphGrid{}).empty());
}

struct DotCase {
  const char* name;
  std::vector<std::string> before;
  std::vector<std::string> after;  // empty: unchanged
};

TEST(OpenDotGaps, MovesDotsThatBoldWouldJoin) {
  const std::vector<DotCase> cases = {
      {"i: the dot moves up", {"", "", "#", "", "#", "#", "#"}, {"", "#", "", "", "#", "#", "#"}},
      {"the dot of i at the top: the stem loses its top row",
       {"#", "", "#", "#", "#"},
       {"#", "", "", "#", "#"}},
      {"!: the stem loses its last row", {"#", "#", "#", "", "#"}, {"#", "#", "", "", "#"}},
      {"a dot wider than the stem",
       {"", "", "##", "", ".#", ".#", ".#"},
       {"", "##", "", "", ".#", ".#", ".#"}},
      {"= is two bars, not dots", {"", "#####", "", "#####"}, {}},
      {": has its dots far apart", {"", "#", "", "", "", "#"}, {}},
      {"a dot to the side of a stem is no dot of it", {"", "", ".#", "", "#", "#"}, {}},
      {"two dots of one size stay", {"", "#", "", "#"}, {}},
      {"% has a part beside its diagonal, not at its end",
       {"##..#", "##.#.", "..#..", ".#...", "#..##", "...##"},
       {}},
  };
  for (const DotCase& c : cases) {
    GlyphGrid grid = Grid(c.before);
    const bool changed = OpenDotGaps(grid);
    EXPECT_EQ(changed, !c.after.empty()) << c.name;
    EXPECT_EQ(Text(grid), Text(Grid(c.after.empty() ? c.before : c.after))) << c.name;
  }
}

// A glyph from rows of text; the top row stands `ascent` rows above the baseline.
BitmapGlyph Bitmap(int ascent, const std::vector<std::string>& rows) {
  BitmapGlyph glyph;
  glyph.ascent = ascent;
  glyph.rows = static_cast<int>(rows.size());
  for (const std::string& row : rows)
    glyph.columns = std::max(glyph.columns, static_cast<int>(row.size()));
  glyph.lit.resize(static_cast<size_t>(glyph.rows * glyph.columns));
  for (size_t y = 0; y < rows.size(); ++y) {
    for (size_t x = 0; x < rows[y].size(); ++x) {
      glyph.lit[y * static_cast<size_t>(glyph.columns) + x] = rows[y][x] == '#';
    }
  }
  return glyph;
}

TEST(PlaceGlyphs, PutsTheBaselineWhereTheFontsLineStarts) {
  // A font of ascent 9: the baseline goes under row 8, each glyph's leftmost ink to column 0.
  BitmapFont font;
  font.ascent = 9;
  font.descent = 3;
  font.glyphs['A'] = Bitmap(3, {"..#", ".#.#", "#...#"});  // bearing of one blank column
  font.glyphs['g'] = Bitmap(1, {".##", "..#", ".##"});     // one row above, two below
  PlacedGlyphs placed = PlaceGlyphs(font, 32, 126);
  EXPECT_EQ(placed.baseline_row, 9);
  EXPECT_TRUE(placed.clipped_codes.empty());
  EXPECT_EQ(Text(placed.grids['A']), Text(Grid({"", "", "", "", "", "", "..#", ".#.#", "#...#"})));
  EXPECT_EQ(Text(placed.grids['g']),
            Text(Grid({"", "", "", "", "", "", "", "", "##", ".#", "##"})));

  // Only the glyphs asked for are placed.
  PlacedGlyphs only_g = PlaceGlyphs(font, 'a', 'z');
  EXPECT_EQ(Text(only_g.grids['A']), Text(GlyphGrid{}));
}

TEST(PlaceGlyphs, MovesTheBaselineSoThatTheGlyphsFit) {
  // Descenders of 6 rows under an ascent of 12: the baseline moves up, under row 9.
  BitmapFont deep;
  deep.ascent = 12;
  deep.glyphs['j'] = Bitmap(2, {"#", "#", "#", "#", "#", "#", "#", "#"});
  EXPECT_EQ(PlaceGlyphs(deep, 32, 126).baseline_row, 10);

  // A glyph taller than the font says it is: the baseline moves down.
  BitmapFont tall;
  tall.ascent = 4;
  tall.glyphs['T'] = Bitmap(7, {"###"});
  EXPECT_EQ(PlaceGlyphs(tall, 32, 126).baseline_row, 7);

  // What fits in no way is cut off and named: a glyph of 18 columns, and glyphs of 20 rows from
  // the top of one to the bottom of the other (the tops are kept).
  BitmapFont big;
  big.ascent = 14;
  big.glyphs['W'] = Bitmap(1, {std::string(18, '#')});
  big.glyphs['|'] = Bitmap(14, std::vector<std::string>(20, "#"));
  big.glyphs['.'] = Bitmap(1, {"#"});
  PlacedGlyphs placed = PlaceGlyphs(big, 32, 126);
  EXPECT_EQ(placed.baseline_row, 14);
  EXPECT_EQ(placed.clipped_codes, (std::vector<int>{'W', '|'}));
  EXPECT_EQ(Text(placed.grids['W']).substr(13 * 17, 17), std::string(16, '#') + "\n");
  EXPECT_TRUE(placed.grids['|'][0][0] && placed.grids['|'][15][0]);
}

TEST(EncodeGfn, WritesTheHeaderAndOneRecordAGlyph) {
  std::array<std::vector<Bar>, kLastGfnCode + 1> strokes;
  strokes['i'] = {{0, 1, 0, 1}, {0, 4, 0, 10}};
  strokes['~'] = {{0, 5, 1, 5}};
  const std::vector<uint8_t> file = EncodeGfn(strokes).value();
  ASSERT_EQ(GfnRecordLength(strokes), 5);
  ASSERT_EQ(file.size(), 96u * 5);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 5), "5\r\n  ");
  auto record = [&](int code) {
    const auto at = file.begin() + (code - 31) * 5;
    return std::vector<uint8_t>(at, at + 5);
  };
  EXPECT_EQ(record(' '), (std::vector<uint8_t>{0, 3, 0, 0, 0}));
  EXPECT_EQ(record('i'), (std::vector<uint8_t>{4, 0x10, 0x10, 0x40, 0xA0}));
  EXPECT_EQ(record('~'), (std::vector<uint8_t>{2, 0x50, 0x51, 0, 0}));
  EXPECT_EQ(record('A'), (std::vector<uint8_t>{0, 0, 0, 0, 0}));

  // The smallest font still has room for its header; a glyph of 128 strokes has none in a record.
  EXPECT_EQ(EncodeGfn({}).value().size(), 96u * 3);
  strokes['#'] = std::vector<Bar>(kMostStrokes + 1);
  EXPECT_FALSE(EncodeGfn(strokes).ok());
}

}  // namespace
}  // namespace vortelle::tools
