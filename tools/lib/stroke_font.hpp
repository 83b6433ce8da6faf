#pragma once

// Turning the bitmaps of a font into a GFN stroke font.
//
// A GFN glyph is a list of strokes between points of a 16 x 16 grid, one byte a point (x in the
// low four bits, y in the high four). The builder places every bitmap on that grid and covers its
// lit pixels with horizontal and vertical bars one pixel thick: the player's upright renderer
// fills each bar as a box and its italic renderer draws it as a sheared line, and for such bars
// the two draw the same letter; bold and larger sizes thicken and scale the bars.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.hpp"

namespace vortelle::tools {

inline constexpr int kGlyphGrid = 16;
// The characters a GFN file holds: records 2 to 96 are codes 32 to 126.
inline constexpr int kFirstGfnCode = 32;
inline constexpr int kLastGfnCode = 126;
inline constexpr int kSpaceCode = 32;
// A glyph record counts its point bytes in one byte, so a glyph has at most 127 strokes.
inline constexpr int kMostStrokes = 127;

// One glyph of the source font as it draws it: `rows` rows of `columns` pixels, the top row
// `ascent` rows above the baseline (the row with ascent 1 stands on the baseline).
struct BitmapGlyph {
  int ascent = 0;
  int columns = 0;
  int rows = 0;
  std::vector<uint8_t> lit;  // rows x columns, row by row; non-zero where the pixel is lit

  bool Lit(int x, int y) const {
    return lit[static_cast<size_t>(y) * static_cast<size_t>(columns) + static_cast<size_t>(x)] != 0;
  }
};

// The source font at one pixel size: its line (rows above and below the baseline) and the glyphs
// of codes 32 to 126, empty where the font has none.
struct BitmapFont {
  std::string name;
  int ascent = 0;
  int descent = 0;
  bool scalable = false;   // drawn from outlines, at any size
  std::vector<int> sizes;  // a bitmap font's own sizes, in pixels
  std::array<std::optional<BitmapGlyph>, kLastGfnCode + 1> glyphs;
};

using GlyphGrid = std::array<std::array<bool, kGlyphGrid>, kGlyphGrid>;  // [y][x]

// A stroke from (x1, y1) to (x2, y2), both on the grid; a bar is horizontal or vertical, or a
// single point.
struct Bar {
  int x1 = 0;
  int y1 = 0;
  int x2 = 0;
  int y2 = 0;
  bool operator==(const Bar&) const = default;
};

struct PlacedGlyphs {
  std::array<GlyphGrid, kLastGfnCode + 1> grids{};
  int baseline_row = 0;            // the first grid row below the baseline
  std::vector<int> clipped_codes;  // glyphs that did not fit the grid and lost pixels
};

// Places the glyphs of codes first to last on the grid, each with its leftmost lit pixel in
// column 0. The baseline goes under row `ascent - 1` of the font's line, so that a line of the
// font starts at the top of the cell; when the lit pixels of the glyphs would then leave the
// grid at the top or the bottom, the baseline moves so that they fit. When glyphs reach more
// than 16 rows from the highest to the lowest, the baseline goes where the fewest lit pixels
// are cut off (so the descenders of g, j, p, q and y stay, and the tops of a few tall signs
// go); what is cut off, there or past column 15, names its glyph in clipped_codes.
PlacedGlyphs PlaceGlyphs(const BitmapFont& font, int first, int last);

// Bold text thickens every stroke one pixel to the right and downwards, which closes a gap of one
// row. A dot (a separate part of at most 3 x 3 pixels) one blank row above or below the end of a
// larger part of its letter, right under or over it, as in i, j, ! and ?, would join it; this
// opens the gap to two rows: a dot above moves up a row when there is room, else the part below
// loses its top row there; for a dot below, which stands on the baseline, the part above loses
// its last row there. Returns whether the glyph changed.
bool OpenDotGaps(GlyphGrid& grid);

// Whether bold text fills a counter of the glyph whole: bold thickens every stroke one pixel to
// the right and downwards at size 1, so an enclosed blank area one row or one column across (the
// eye of an e drawn small, the loops of an 8) turns to ink.
bool BoldFillsACounter(const GlyphGrid& grid);

// Covers exactly the lit pixels with bars: of the maximal horizontal and vertical runs, the one
// that covers the most pixels not yet covered is taken until none is left; longer runs win ties,
// then vertical ones, so that stems stay whole. The bars come in drawing order, top to bottom,
// then left to right, as a pen would go.
std::vector<Bar> CoverWithBars(const GlyphGrid& grid);

// The GFN file of glyphs 32 to 126 (index by code; the space's own bars are ignored): the
// header record stating the record length, which fits the glyph of most strokes, then one record
// a glyph. The space has no points; the byte where its first point would stand holds 3, the
// width the player gives the space anyway (the character spacing in force when it loads a font).
// Fails when a glyph has more than kMostStrokes strokes.
// The notes an outline font's file carries: the pixels its glyphs were drawn for.
inline constexpr const char* kFourByThreeNote = "aspect 4:3";
inline constexpr const char* kSquareNote = "aspect square";

// `note`, when it fits the header record after the line end, is written there: the player reads
// only the number.
platform::Result<std::vector<uint8_t>> EncodeGfn(
    const std::array<std::vector<Bar>, kLastGfnCode + 1>& strokes, std::string_view note = {});

// The note EncodeGfn wrote into a GFN file's header record, if any.
std::string GfnNote(const std::vector<uint8_t>& gfn);

// The record length EncodeGfn uses for these glyphs.
int GfnRecordLength(const std::array<std::vector<Bar>, kLastGfnCode + 1>& strokes);

}  // namespace vortelle::tools
