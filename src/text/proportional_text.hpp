#pragma once

#include <cstdint>
#include <string_view>

#include "platform/machine.hpp"
#include "show/screen_state.hpp"
#include "text/gfn_font.hpp"

namespace vortelle::text {

// A text size below this one (0.001 in single precision) is drawn at size 1.
inline constexpr double kSmallestSize = 0.0010000000474974513;

// Draws text in the current stroke font on the front page; (x, y) is the top-left corner of the
// first character cell.
void DrawText(platform::Machine& machine, const show::ScreenState& screen, const FontTable& fonts,
              int16_t x, int16_t y, std::string_view text, int16_t colour, double size);
// Width at size 1: the sum of glyph width + CharSpacing.
int16_t MeasureText(const show::ScreenState& screen, const FontTable& fonts, std::string_view text);

// The box that DrawText(x, y, text, size) covers with strokes, before the page clips them; both
// corners are included. `empty` when no character of the text draws a stroke. `pen_x` is where
// DrawText would start a next character: the text's width at this size ends there.
struct TextBox {
  int left = 0;
  int top = 0;
  int right = -1;
  int bottom = -1;
  bool empty = true;
  int pen_x = 0;
};
TextBox MeasureTextBox(const show::ScreenState& screen, const FontTable& fonts, int16_t x,
                       int16_t y, std::string_view text, double size);

// The two ways DrawText turns one glyph into pixels at (x, y): upright as filled boxes, italic as
// bundles of lines sheared by `shear` pixels per row. `size` is already at least the smallest
// size; BoldOn is read from the screen state.
void DrawGlyphUpright(platform::Machine& machine, const show::ScreenState& screen, int16_t x,
                      int16_t y, const GlyphEntry& glyph, int16_t colour, double size);
void DrawGlyphSlanted(platform::Machine& machine, const show::ScreenState& screen, int16_t x,
                      int16_t y, const GlyphEntry& glyph, int16_t colour, double size,
                      double shear);

}  // namespace vortelle::text
