#include "text/proportional_text.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "gfx/primitives.hpp"
#include "show/rounding.hpp"

namespace vortelle::text {

namespace {

// These constants are single-precision values carried into double arithmetic; their exact
// values decide which way a scaled coordinate rounds, so they are written out in full.
constexpr double kBoxThicknessOffset = 0.10000000149011612;  // 0.1f
constexpr double kLineThicknessOffset = 0.5;
constexpr double kPi = 3.142857074737549;  // 22/7 as a float
constexpr double kHalfTurnDegrees = 180.0;

int16_t Clamp16(int64_t value) {
  return static_cast<int16_t>(std::clamp<int64_t>(value, std::numeric_limits<int16_t>::min(),
                                                  std::numeric_limits<int16_t>::max()));
}

// floor(v) as a 16-bit count; sizes large enough to overflow it saturate.
int FloorToInt16(double v) {
  if (std::isnan(v)) return 0;
  return Clamp16(static_cast<int64_t>(std::floor(std::clamp(v, -40000.0, 40000.0))));
}

// Bold adds a third of the whole size, and one pixel, to every stroke's thickness.
int BoldExtra(const show::ScreenState& screen, double s) {
  if (screen[show::ScreenWord::BoldOn] == 0) return 0;
  return FloorToInt16(s) / 3 + 1;
}

struct ScaledPair {
  int ax, ay, bx, by;
};

ScaledPair ScalePair(uint8_t a, uint8_t b, double s) {
  return {show::RoundToInt16((a & 0x0F) * s), show::RoundToInt16((a >> 4) * s),
          show::RoundToInt16((b & 0x0F) * s), show::RoundToInt16((b >> 4) * s)};
}

}  // namespace

void DrawGlyphUpright(platform::Machine& machine, const show::ScreenState& screen, int16_t x,
                      int16_t y, const GlyphEntry& glyph, int16_t colour, double size) {
  const int pen = FloorToInt16(size - kBoxThicknessOffset) + BoldExtra(screen, size);
  const std::string& points = glyph.points;
  for (size_t i = 0; i + 1 < points.size(); i += 2) {
    ScaledPair p =
        ScalePair(static_cast<uint8_t>(points[i]), static_cast<uint8_t>(points[i + 1]), size);
    // FillBox clips to the page, so saturating corners far off the page changes no pixel.
    gfx::FillBox(machine.video(), Clamp16(int64_t{x} + p.ax), Clamp16(int64_t{y} + p.ay),
                 Clamp16(int64_t{x} + p.bx + pen), Clamp16(int64_t{y} + p.by + pen), colour);
    machine.SpendSteps(1);
  }
}

void DrawGlyphSlanted(platform::Machine& machine, const show::ScreenState& screen, int16_t x,
                      int16_t y, const GlyphEntry& glyph, int16_t colour, double size,
                      double shear) {
  const int thickness = FloorToInt16(size - kLineThicknessOffset) + BoldExtra(screen, size);
  const std::string& points = glyph.points;
  for (size_t i = 0; i + 1 < points.size(); i += 2) {
    ScaledPair p =
        ScalePair(static_cast<uint8_t>(points[i]), static_cast<uint8_t>(points[i + 1]), size);
    // Each point moves left by its row times the shear, so the glyph leans to the right.
    const int x1 = show::RoundToInt16(x + p.ax + p.ay * shear);
    const int x2 = show::RoundToInt16(x + p.bx + p.by * shear);
    const int y1 = Clamp16(int64_t{y} + p.ay);
    const int y2 = Clamp16(int64_t{y} + p.by);
    const bool vertical = p.ax == p.bx && p.ay != p.by;
    for (int k = 0; k <= thickness; ++k) {
      // Vertical strokes thicken to the right, all others downwards. Once a whole line lies
      // beyond the right or bottom edge, so do all the thicker ones after it.
      if (vertical) {
        if (std::min(x1, x2) + k >= platform::kScreenWidth) break;
        gfx::PlotLine(machine.video(), Clamp16(x1 + k), Clamp16(y1), Clamp16(x2 + k),
                      Clamp16(y2 + thickness), colour);
      } else {
        if (std::min(y1, y2) + k >= platform::kScreenHeight) break;
        gfx::PlotLine(machine.video(), Clamp16(x1), Clamp16(y1 + k), Clamp16(x2 + thickness),
                      Clamp16(y2 + k), colour);
      }
    }
    machine.SpendSteps(1);
  }
}

void DrawText(platform::Machine& machine, const show::ScreenState& screen, const FontTable& fonts,
              int16_t x, int16_t y, std::string_view text, int16_t colour, double size) {
  double s = size;
  if (!(s >= kSmallestSize)) s = 1.0;
  const int16_t slant = screen[show::ScreenWord::SlantAngle];
  const bool upright = slant == 90;
  const double shear = upright ? 0.0 : -std::cos(slant * kPi / kHalfTurnDegrees);
  const int16_t spacing = screen[show::ScreenWord::CharSpacing];

  for (char ch : text) {
    const GlyphEntry* glyph = FindGlyph(screen, fonts, static_cast<uint8_t>(ch));
    // A character the font has no entry for neither draws nor takes room.
    if (glyph == nullptr) continue;
    if (upright) {
      DrawGlyphUpright(machine, screen, x, y, *glyph, colour, s);
    } else {
      DrawGlyphSlanted(machine, screen, x, y, *glyph, colour, s, shear);
    }
    x = show::RoundToInt16(x + (glyph->width + spacing) * s);
  }
}

int16_t MeasureText(const show::ScreenState& screen, const FontTable& fonts,
                    std::string_view text) {
  const int16_t spacing = screen[show::ScreenWord::CharSpacing];
  int64_t total = 0;
  for (char ch : text) {
    const GlyphEntry* glyph = FindGlyph(screen, fonts, static_cast<uint8_t>(ch));
    if (glyph != nullptr) total += glyph->width + spacing;
  }
  return Clamp16(total);
}

}  // namespace vortelle::text

namespace vortelle::text {

namespace {

void Cover(TextBox& box, int x1, int y1, int x2, int y2) {
  const int left = std::min(x1, x2), right = std::max(x1, x2);
  const int top = std::min(y1, y2), bottom = std::max(y1, y2);
  if (box.empty) {
    box = {left, top, right, bottom, false};
    return;
  }
  box.left = std::min(box.left, left);
  box.right = std::max(box.right, right);
  box.top = std::min(box.top, top);
  box.bottom = std::max(box.bottom, bottom);
}

}  // namespace

// Follows DrawText step for step, covering each stroke's box instead of drawing it.
TextBox MeasureTextBox(const show::ScreenState& screen, const FontTable& fonts, int16_t x,
                       int16_t y, std::string_view text, double size) {
  double s = size;
  if (!(s >= kSmallestSize)) s = 1.0;
  const int16_t slant = screen[show::ScreenWord::SlantAngle];
  const bool upright = slant == 90;
  const double shear = upright ? 0.0 : -std::cos(slant * kPi / kHalfTurnDegrees);
  const int16_t spacing = screen[show::ScreenWord::CharSpacing];
  const int pen = upright ? FloorToInt16(s - kBoxThicknessOffset) + BoldExtra(screen, s)
                          : FloorToInt16(s - kLineThicknessOffset) + BoldExtra(screen, s);

  TextBox box;
  for (char ch : text) {
    const GlyphEntry* glyph = FindGlyph(screen, fonts, static_cast<uint8_t>(ch));
    if (glyph == nullptr) continue;
    const std::string& points = glyph->points;
    for (size_t i = 0; i + 1 < points.size(); i += 2) {
      ScaledPair p =
          ScalePair(static_cast<uint8_t>(points[i]), static_cast<uint8_t>(points[i + 1]), s);
      if (upright) {
        Cover(box, x + p.ax, y + p.ay, x + p.bx + pen, y + p.by + pen);
        continue;
      }
      // A slanted stroke is a bundle of lines that thickens to the right or downwards; either
      // way it stays within the same box.
      const int x1 = show::RoundToInt16(x + p.ax + p.ay * shear);
      const int x2 = show::RoundToInt16(x + p.bx + p.by * shear);
      Cover(box, x1, y + p.ay, x2 + pen, y + p.by + pen);
    }
    x = show::RoundToInt16(x + (glyph->width + spacing) * s);
  }
  box.pen_x = x;
  return box;
}

}  // namespace vortelle::text
