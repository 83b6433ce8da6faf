#include "lib/stroke_font.hpp"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>

namespace vortelle::tools {

namespace {

constexpr int kSpaceWidth = 3;

struct Extent {
  int top = INT_MAX;  // grid rows relative to the baseline row: negative above it
  int bottom = INT_MIN;
  int left = INT_MAX;
  bool any = false;
};

// The lit pixels' extent of a glyph, rows counted from the first row below the baseline.
Extent InkExtent(const BitmapGlyph& glyph) {
  Extent e;
  for (int y = 0; y < glyph.rows; ++y) {
    for (int x = 0; x < glyph.columns; ++x) {
      if (!glyph.Lit(x, y)) continue;
      e.any = true;
      e.top = std::min(e.top, y - glyph.ascent);
      e.bottom = std::max(e.bottom, y - glyph.ascent);
      e.left = std::min(e.left, x);
    }
  }
  return e;
}

struct Part {
  std::vector<std::pair<int, int>> pixels;  // (x, y)
  int left = kGlyphGrid, right = -1, top = kGlyphGrid, bottom = -1;
};

// The separate parts of a glyph (lit pixels joined side by side or corner to corner), and for
// each pixel the number of its part, -1 where unlit.
struct Parts {
  std::vector<Part> parts;
  std::array<std::array<int, kGlyphGrid>, kGlyphGrid> owner{};
};

Parts FindParts(const GlyphGrid& grid) {
  Parts found;
  for (auto& row : found.owner) row.fill(-1);
  for (int y0 = 0; y0 < kGlyphGrid; ++y0) {
    for (int x0 = 0; x0 < kGlyphGrid; ++x0) {
      if (!grid[y0][x0] || found.owner[y0][x0] >= 0) continue;
      const int number = static_cast<int>(found.parts.size());
      Part part;
      std::vector<std::pair<int, int>> stack{{x0, y0}};
      found.owner[y0][x0] = number;
      while (!stack.empty()) {
        auto [x, y] = stack.back();
        stack.pop_back();
        part.pixels.push_back({x, y});
        part.left = std::min(part.left, x);
        part.right = std::max(part.right, x);
        part.top = std::min(part.top, y);
        part.bottom = std::max(part.bottom, y);
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx;
            const int ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= kGlyphGrid || ny >= kGlyphGrid) continue;
            if (grid[ny][nx] && found.owner[ny][nx] < 0) {
              found.owner[ny][nx] = number;
              stack.push_back({nx, ny});
            }
          }
        }
      }
      found.parts.push_back(std::move(part));
    }
  }
  return found;
}

bool RowBlank(const GlyphGrid& grid, int row, int left, int right) {
  if (row < 0 || row >= kGlyphGrid) return true;
  for (int x = std::max(left, 0); x <= std::min(right, kGlyphGrid - 1); ++x) {
    if (grid[row][x]) return false;
  }
  return true;
}

// Whether a part larger than `size` pixels ends in a grid row (its top row when `top`, else its
// bottom row) with a pixel between columns left and right.
bool LargerPartEndsThere(const Parts& found, int row, int left, int right, size_t size, bool top) {
  if (row < 0 || row >= kGlyphGrid) return false;
  for (int x = std::max(left, 0); x <= std::min(right, kGlyphGrid - 1); ++x) {
    const int owner = found.owner[row][x];
    if (owner < 0) continue;
    const Part& part = found.parts[static_cast<size_t>(owner)];
    if (part.pixels.size() > size && (top ? part.top : part.bottom) == row) return true;
  }
  return false;
}

void ClearRow(GlyphGrid& grid, int row, int left, int right) {
  for (int x = std::max(left, 0); x <= std::min(right, kGlyphGrid - 1); ++x) grid[row][x] = false;
}

// Opens the first gap of one row between a dot and the end of a larger part right above or
// below it; whether there was one.
bool OpenOneDotGap(GlyphGrid& grid) {
  const Parts found = FindParts(grid);
  for (const Part& dot : found.parts) {
    if (dot.right - dot.left >= 3 || dot.bottom - dot.top >= 3) continue;
    // Bold joins pixels whose columns are at most one apart, as it widens to the right too.
    const int left = dot.left - 1;
    const int right = dot.right + 1;
    const size_t size = dot.pixels.size();
    if (RowBlank(grid, dot.bottom + 1, left, right) &&
        LargerPartEndsThere(found, dot.bottom + 2, dot.left, dot.right, size, true)) {
      if (dot.top > 0 && RowBlank(grid, dot.top - 1, left, right)) {
        for (auto [x, y] : dot.pixels) grid[y][x] = false;
        for (auto [x, y] : dot.pixels) grid[y - 1][x] = true;
      } else {
        ClearRow(grid, dot.bottom + 2, left, right);
      }
      return true;
    }
    if (RowBlank(grid, dot.top - 1, left, right) &&
        LargerPartEndsThere(found, dot.top - 2, dot.left, dot.right, size, false)) {
      ClearRow(grid, dot.top - 2, left, right);
      return true;
    }
  }
  return false;
}

// The lit pixels of the glyphs that leave the grid's rows with the baseline above grid row
// `baseline`.
int PixelsCut(const BitmapFont& font, int first, int last, int baseline) {
  int cut = 0;
  for (int code = first; code <= last; ++code) {
    const auto& glyph = font.glyphs[static_cast<size_t>(code)];
    if (code == kSpaceCode || !glyph) continue;
    for (int y = 0; y < glyph->rows; ++y) {
      const int gy = baseline - glyph->ascent + y;
      if (gy >= 0 && gy < kGlyphGrid) continue;
      for (int x = 0; x < glyph->columns; ++x) cut += glyph->Lit(x, y) ? 1 : 0;
    }
  }
  return cut;
}

// The baseline that cuts the fewest lit pixels off at the top and the bottom; of equals, the
// one nearest to `preferred`.
int FewestCut(const BitmapFont& font, int first, int last, int preferred) {
  int best = preferred;
  int best_cut = PixelsCut(font, first, last, preferred);
  for (int baseline = 0; baseline <= kGlyphGrid; ++baseline) {
    const int cut = PixelsCut(font, first, last, baseline);
    if (cut < best_cut ||
        (cut == best_cut && std::abs(baseline - preferred) < std::abs(best - preferred))) {
      best = baseline;
      best_cut = cut;
    }
  }
  return best;
}

}  // namespace

PlacedGlyphs PlaceGlyphs(const BitmapFont& font, int first, int last) {
  PlacedGlyphs placed;
  // How far the lit pixels reach above and below the baseline, over all the glyphs built.
  int ink_top = 0;  // rows above the baseline row, as a negative number
  int ink_bottom = -1;
  for (int code = first; code <= last; ++code) {
    const auto& glyph = font.glyphs[static_cast<size_t>(code)];
    if (code == kSpaceCode || !glyph) continue;
    const Extent e = InkExtent(*glyph);
    if (!e.any) continue;
    ink_top = std::min(ink_top, e.top);
    ink_bottom = std::max(ink_bottom, e.bottom);
  }
  // The font's own line first; then the lit pixels decide, the top ones before the bottom ones
  // when they cannot all fit.
  int baseline = font.ascent;
  baseline = std::min(baseline, kGlyphGrid - 1 - ink_bottom);
  baseline = std::max(baseline, -ink_top);
  baseline = std::clamp(baseline, 0, kGlyphGrid);
  if (ink_bottom - ink_top + 1 > kGlyphGrid) baseline = FewestCut(font, first, last, baseline);
  placed.baseline_row = baseline;

  for (int code = first; code <= last; ++code) {
    const auto& glyph = font.glyphs[static_cast<size_t>(code)];
    if (code == kSpaceCode || !glyph) continue;
    const Extent e = InkExtent(*glyph);
    if (!e.any) continue;
    GlyphGrid& grid = placed.grids[static_cast<size_t>(code)];
    bool clipped = false;
    for (int y = 0; y < glyph->rows; ++y) {
      for (int x = 0; x < glyph->columns; ++x) {
        if (!glyph->Lit(x, y)) continue;
        const int gx = x - e.left;
        const int gy = baseline - glyph->ascent + y;
        if (gx < 0 || gx >= kGlyphGrid || gy < 0 || gy >= kGlyphGrid) {
          clipped = true;
          continue;
        }
        grid[gy][gx] = true;
      }
    }
    if (clipped) placed.clipped_codes.push_back(code);
  }
  return placed;
}

bool BoldFillsACounter(const GlyphGrid& grid) {
  // Blank areas joined side by side; those that reach the edge of the grid are outside.
  std::array<std::array<int, kGlyphGrid>, kGlyphGrid> area{};
  for (auto& row : area) row.fill(-1);
  int areas = 0;
  for (int y0 = 0; y0 < kGlyphGrid; ++y0) {
    for (int x0 = 0; x0 < kGlyphGrid; ++x0) {
      if (grid[y0][x0] || area[y0][x0] >= 0) continue;
      std::vector<std::pair<int, int>> stack{{x0, y0}};
      std::vector<std::pair<int, int>> pixels;
      area[y0][x0] = areas;
      bool outside = false;
      while (!stack.empty()) {
        auto [x, y] = stack.back();
        stack.pop_back();
        pixels.push_back({x, y});
        outside = outside || x == 0 || y == 0 || x == kGlyphGrid - 1 || y == kGlyphGrid - 1;
        for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
          const int nx = x + dx;
          const int ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= kGlyphGrid || ny >= kGlyphGrid) continue;
          if (!grid[ny][nx] && area[ny][nx] < 0) {
            area[ny][nx] = areas;
            stack.push_back({nx, ny});
          }
        }
      }
      ++areas;
      if (outside) continue;
      // A counter: bold fills a pixel that has ink to its left, above, or above and left.
      const bool filled = std::all_of(pixels.begin(), pixels.end(), [&](auto p) {
        const auto [x, y] = p;
        return (x > 0 && grid[y][x - 1]) || (y > 0 && grid[y - 1][x]) ||
               (x > 0 && y > 0 && grid[y - 1][x - 1]);
      });
      if (filled) return true;
    }
  }
  return false;
}

bool OpenDotGaps(GlyphGrid& grid) {
  // Each opening leaves a gap of two rows, which no later one closes; a glyph has few dots.
  bool changed = false;
  for (int pass = 0; pass < kGlyphGrid && OpenOneDotGap(grid); ++pass) changed = true;
  return changed;
}

std::vector<Bar> CoverWithBars(const GlyphGrid& ink) {
  std::vector<Bar> candidates;
  for (int y = 0; y < kGlyphGrid; ++y) {
    for (int x = 0; x < kGlyphGrid; ++x) {
      if (!ink[y][x]) continue;
      if (x == 0 || !ink[y][x - 1]) {
        int end = x;
        while (end + 1 < kGlyphGrid && ink[y][end + 1]) ++end;
        candidates.push_back({x, y, end, y});
      }
      if (y == 0 || !ink[y - 1][x]) {
        int end = y;
        while (end + 1 < kGlyphGrid && ink[end + 1][x]) ++end;
        candidates.push_back({x, y, x, end});
      }
    }
  }
  GlyphGrid covered{};
  auto gain = [&](const Bar& b) {
    int count = 0;
    for (int y = b.y1; y <= b.y2; ++y) {
      for (int x = b.x1; x <= b.x2; ++x) count += covered[y][x] ? 0 : 1;
    }
    return count;
  };
  auto length = [](const Bar& b) { return (b.x2 - b.x1) + (b.y2 - b.y1); };
  std::vector<Bar> chosen;
  for (;;) {
    const Bar* best = nullptr;
    int best_gain = 0;
    for (const Bar& b : candidates) {
      const int g = gain(b);
      if (g == 0) continue;
      const bool better =
          best == nullptr || g > best_gain || (g == best_gain && length(b) > length(*best)) ||
          (g == best_gain && length(b) == length(*best) && b.x1 == b.x2 && best->x1 != best->x2);
      if (better) {
        best = &b;
        best_gain = g;
      }
    }
    if (best == nullptr) break;
    for (int y = best->y1; y <= best->y2; ++y) {
      for (int x = best->x1; x <= best->x2; ++x) covered[y][x] = true;
    }
    chosen.push_back(*best);
  }
  // Two bars that start at one point (a horizontal and a vertical one) keep the order in which
  // they were chosen.
  std::stable_sort(chosen.begin(), chosen.end(), [](const Bar& a, const Bar& b) {
    return a.y1 != b.y1 ? a.y1 < b.y1 : a.x1 < b.x1;
  });
  return chosen;
}

int GfnRecordLength(const std::array<std::vector<Bar>, kLastGfnCode + 1>& strokes) {
  size_t most_points = 0;
  for (int code = kFirstGfnCode + 1; code <= kLastGfnCode; ++code) {
    most_points = std::max(most_points, 2 * strokes[static_cast<size_t>(code)].size());
  }
  // The header "L" CR LF must fit in the first record: three bytes cover every length below 10,
  // and longer numbers come with longer records.
  return std::max(static_cast<int>(most_points) + 1, 3);
}

platform::Result<std::vector<uint8_t>> EncodeGfn(
    const std::array<std::vector<Bar>, kLastGfnCode + 1>& strokes, std::string_view note) {
  for (const auto& bars : strokes) {
    if (bars.size() > static_cast<size_t>(kMostStrokes)) {
      return platform::Error{"a glyph of more than " + std::to_string(kMostStrokes) + " strokes"};
    }
  }
  const int record_length = GfnRecordLength(strokes);
  const auto length = static_cast<size_t>(record_length);
  std::string header = std::to_string(record_length) + "\r\n";
  if (!note.empty() && header.size() + note.size() + 2 <= length) {
    header += std::string(note) + "\r\n";
  }
  header.resize(length, ' ');
  std::vector<uint8_t> file(header.begin(), header.end());
  auto point = [](int x, int y) { return static_cast<uint8_t>((y << 4) | x); };
  for (int code = kFirstGfnCode; code <= kLastGfnCode; ++code) {
    std::vector<uint8_t> record(length, 0);
    if (code == kSpaceCode) {
      record[1] = kSpaceWidth;
    } else {
      const std::vector<Bar>& bars = strokes[static_cast<size_t>(code)];
      record[0] = static_cast<uint8_t>(2 * bars.size());
      size_t at = 1;
      for (const Bar& b : bars) {
        record[at++] = point(b.x1, b.y1);
        record[at++] = point(b.x2, b.y2);
      }
    }
    file.insert(file.end(), record.begin(), record.end());
  }
  return file;
}

}  // namespace vortelle::tools

namespace vortelle::tools {

std::string GfnNote(const std::vector<uint8_t>& gfn) {
  // The number and its line end, then the note up to its own line end.
  const auto end = std::find(gfn.begin(), gfn.end(), '\n');
  if (end == gfn.end()) return {};
  const auto note_end = std::find(end + 1, gfn.end(), '\r');
  std::string note(end + 1, note_end);
  const bool printable =
      std::all_of(note.begin(), note.end(), [](char c) { return c >= ' ' && c <= '~'; });
  return note_end != gfn.end() && printable && !note.empty() && note[0] != ' ' ? note
                                                                               : std::string();
}

}  // namespace vortelle::tools
