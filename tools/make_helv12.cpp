// Builds examples/demo/HELV12.GFN, the player's default stroke font, from a bitmap font.
//
// The source is Adobe's 12-pixel Helvetica of the X11 75-dpi bitmap fonts (Debian package
// xfonts-75dpi, /usr/share/fonts/X11/75dpi/helvR12-ISO8859-1.pcf.gz), whose licence permits
// copying and modification with its notice kept; the notice is in examples/demo/HELV12.LICENSE.
//
// A GFN glyph is a list of strokes between points of a 16 x 16 grid. This program reads the
// bitmap of every printable ASCII character, places it on the grid with the baseline under
// row 10 and the leftmost ink in column 0, and covers its pixels with as few horizontal and
// vertical bars as it can find. Only straight bars one pixel thick are used: the upright
// renderer fills each bar as a box and the italic renderer draws it as a sheared line, and for
// such bars the two draw the same letter.
//
// Usage: make_helv12 OUTPUT.GFN [FONT.pcf.gz] [--show]
//   --show prints every glyph as text with its strokes, for checking by eye.

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "gzip_file.hpp"
#include "platform/result.hpp"

namespace {

using vortelle::platform::Error;
using vortelle::platform::Result;

constexpr int kGrid = 16;
constexpr int kBaselineRow = 11;  // the first grid row below the baseline
constexpr int kFirstCode = 32;
constexpr int kLastCode = 126;
constexpr int kSpaceWidth = 3;

// --- Reading the PCF bitmap font ----------------------------------------------------------------

constexpr uint32_t kPcfMetrics = 1u << 2;
constexpr uint32_t kPcfBitmaps = 1u << 3;
constexpr uint32_t kPcfBdfEncodings = 1u << 5;
constexpr uint32_t kPcfCompressedMetrics = 0x100;
constexpr uint32_t kPcfByteMsbFirst = 1u << 2;
constexpr uint32_t kPcfBitMsbFirst = 1u << 3;

struct BitmapGlyph {
  int left = 0;                           // left side bearing: column of the bitmap's first pixel
  int ascent = 0;                         // rows above the baseline
  int columns = 0;                        // bitmap width
  int rows = 0;                           // bitmap height
  std::vector<std::vector<bool>> pixels;  // [row][column]
};

class Reader {
 public:
  explicit Reader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  bool Has(size_t at, size_t count) const {
    return at <= bytes_.size() && count <= bytes_.size() - at;
  }
  uint8_t U8(size_t at) const { return bytes_.at(at); }
  uint32_t U32(size_t at, bool big) const {
    uint32_t b0 = U8(at), b1 = U8(at + 1), b2 = U8(at + 2), b3 = U8(at + 3);
    return big ? (b0 << 24) | (b1 << 16) | (b2 << 8) | b3
               : (b3 << 24) | (b2 << 16) | (b1 << 8) | b0;
  }
  int16_t S16(size_t at, bool big) const {
    uint16_t b0 = U8(at), b1 = U8(at + 1);
    return static_cast<int16_t>(big ? (b0 << 8) | b1 : (b1 << 8) | b0);
  }

 private:
  const std::vector<uint8_t>& bytes_;
};

using Glyphs = std::array<BitmapGlyph, 128>;

// Reads the glyphs of codes 32 to 126 from a PCF font. Throws std::runtime_error (through
// vector::at) on a truncated file; fails with the reason on other problems.
Result<Glyphs> ReadPcf(const std::vector<uint8_t>& bytes) {
  Reader r(bytes);
  if (!r.Has(0, 8) || bytes[0] != 1 || bytes[1] != 'f' || bytes[2] != 'c' || bytes[3] != 'p') {
    return Error{"not a PCF font"};
  }
  uint32_t tables = r.U32(4, false);
  size_t metrics_at = 0, bitmaps_at = 0, encodings_at = 0;
  for (uint32_t i = 0; i < tables; ++i) {
    size_t entry = 8 + 16 * static_cast<size_t>(i);
    uint32_t type = r.U32(entry, false);
    size_t offset = r.U32(entry + 12, false);
    if (type == kPcfMetrics) metrics_at = offset;
    if (type == kPcfBitmaps) bitmaps_at = offset;
    if (type == kPcfBdfEncodings) encodings_at = offset;
  }
  if (metrics_at == 0 || bitmaps_at == 0 || encodings_at == 0) {
    return Error{"the font lacks metrics, bitmaps or encodings"};
  }

  // Metrics: bearings, ascent and descent of every glyph.
  uint32_t format = r.U32(metrics_at, false);
  bool big = format & kPcfByteMsbFirst;
  struct Metric {
    int left, right, ascent, descent;
  };
  std::vector<Metric> metrics;
  if (format & kPcfCompressedMetrics) {
    int count = static_cast<uint16_t>(r.S16(metrics_at + 4, big));
    for (int i = 0; i < count; ++i) {
      size_t at = metrics_at + 6 + 5 * static_cast<size_t>(i);
      metrics.push_back(
          {r.U8(at) - 0x80, r.U8(at + 1) - 0x80, r.U8(at + 3) - 0x80, r.U8(at + 4) - 0x80});
    }
  } else {
    uint32_t count = r.U32(metrics_at + 4, big);
    for (uint32_t i = 0; i < count; ++i) {
      size_t at = metrics_at + 8 + 12 * static_cast<size_t>(i);
      metrics.push_back(
          {r.S16(at, big), r.S16(at + 2, big), r.S16(at + 6, big), r.S16(at + 8, big)});
    }
  }

  // Bitmaps: rows padded to 1 << (format & 3) bytes, bits most significant first.
  format = r.U32(bitmaps_at, false);
  big = format & kPcfByteMsbFirst;
  if (!(format & kPcfBitMsbFirst) || ((format >> 4) & 3) != 0) {
    return Error{"unsupported bitmap bit order"};
  }
  size_t pad = size_t{1} << (format & 3);
  uint32_t glyph_count = r.U32(bitmaps_at + 4, big);
  size_t offsets_at = bitmaps_at + 8;
  size_t data_at = offsets_at + 4 * static_cast<size_t>(glyph_count) + 16;

  // Encodings: the glyph index of each single-byte code.
  format = r.U32(encodings_at, false);
  big = format & kPcfByteMsbFirst;
  int min_code = r.S16(encodings_at + 4, big);
  int max_code = r.S16(encodings_at + 6, big);
  int min_byte1 = r.S16(encodings_at + 8, big);
  if (min_byte1 != 0) {
    return Error{"not a single-byte font"};
  }

  std::array<BitmapGlyph, 128> glyphs;
  for (int code = kFirstCode; code <= kLastCode; ++code) {
    if (code < min_code || code > max_code) {
      return Error{"the font has no glyph for code " + std::to_string(code)};
    }
    auto index = static_cast<uint16_t>(
        r.S16(encodings_at + 14 + 2 * static_cast<size_t>(code - min_code), big));
    if (index == 0xFFFF || index >= metrics.size() || index >= glyph_count) {
      return Error{"the font has no glyph for code " + std::to_string(code)};
    }
    const Metric& m = metrics[index];
    BitmapGlyph& g = glyphs[static_cast<size_t>(code)];
    g.left = m.left;
    g.ascent = m.ascent;
    g.columns = m.right - m.left;
    g.rows = m.ascent + m.descent;
    size_t row_bytes =
        (static_cast<size_t>(std::max(g.columns, 0)) + 8 * pad - 1) / (8 * pad) * pad;
    size_t at = data_at + r.U32(offsets_at + 4 * static_cast<size_t>(index), big);
    g.pixels.assign(static_cast<size_t>(std::max(g.rows, 0)),
                    std::vector<bool>(static_cast<size_t>(std::max(g.columns, 0)), false));
    for (int y = 0; y < g.rows; ++y) {
      for (int x = 0; x < g.columns; ++x) {
        uint8_t byte = r.U8(at + static_cast<size_t>(y) * row_bytes + static_cast<size_t>(x / 8));
        g.pixels[static_cast<size_t>(y)][static_cast<size_t>(x)] = (byte >> (7 - x % 8)) & 1;
      }
    }
  }
  return glyphs;
}

// --- From bitmap to strokes ---------------------------------------------------------------------

using Grid = std::array<std::array<bool, kGrid>, kGrid>;  // [y][x]

struct Bar {
  int x1, y1, x2, y2;
};

// Places a glyph on the grid: baseline under kBaselineRow, leftmost ink at column 0.
Result<Grid> PlaceOnGrid(const BitmapGlyph& g) {
  int first_ink = g.columns;
  for (const auto& row : g.pixels) {
    for (int x = 0; x < g.columns; ++x) {
      if (row[static_cast<size_t>(x)]) first_ink = std::min(first_ink, x);
    }
  }
  Grid grid{};
  for (int y = 0; y < g.rows; ++y) {
    for (int x = 0; x < g.columns; ++x) {
      if (!g.pixels[static_cast<size_t>(y)][static_cast<size_t>(x)]) continue;
      int gx = x - first_ink;
      int gy = kBaselineRow - g.ascent + y;
      if (gx < 0 || gx >= kGrid || gy < 0 || gy >= kGrid) {
        return Error{"glyph does not fit the 16 x 16 grid"};
      }
      grid[static_cast<size_t>(gy)][static_cast<size_t>(gx)] = true;
    }
  }
  return grid;
}

// Covers the ink with bars: the candidates are the maximal horizontal and vertical runs, and the
// one that covers the most pixels not yet covered is taken until none is left. Longer runs win
// ties, then vertical ones, so stems stay whole.
std::vector<Bar> CoverWithBars(const Grid& ink) {
  std::vector<Bar> candidates;
  for (int y = 0; y < kGrid; ++y) {
    for (int x = 0; x < kGrid; ++x) {
      if (!ink[y][x]) continue;
      if (x == 0 || !ink[y][x - 1]) {
        int end = x;
        while (end + 1 < kGrid && ink[y][end + 1]) ++end;
        candidates.push_back({x, y, end, y});
      }
      if (y == 0 || !ink[y - 1][x]) {
        int end = y;
        while (end + 1 < kGrid && ink[end + 1][x]) ++end;
        candidates.push_back({x, y, x, end});
      }
    }
  }
  Grid covered{};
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
      int g = gain(b);
      if (g == 0) continue;
      bool better =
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
  // A horizontal run of one pixel is also a vertical run of one; keep single pixels as points.
  // Drawing order: top to bottom, then left to right, as a pen would go.
  std::sort(chosen.begin(), chosen.end(),
            [](const Bar& a, const Bar& b) { return a.y1 != b.y1 ? a.y1 < b.y1 : a.x1 < b.x1; });
  return chosen;
}

// Bold text thickens every stroke by one pixel downwards, which closes a gap of one row. The
// bitmap font keeps just one row between the dot and the stem of i, j, ! and ?; these glyphs get
// a second row so that their dots stay apart in bold.
void OpenDotGaps(int code, Grid& grid) {
  auto move_row_up = [&grid](int row) {
    grid[static_cast<size_t>(row - 1)] = grid[static_cast<size_t>(row)];
    grid[static_cast<size_t>(row)] = {};
  };
  auto clear_row = [&grid](int row) { grid[static_cast<size_t>(row)] = {}; };
  switch (code) {
    case 'i':
    case 'j':
      move_row_up(2);  // the dot, from row 2 to row 1
      break;
    case '!':
    case '?':
      clear_row(8);  // the last row of the stem above the dot on row 10
      break;
    default:
      break;
  }
}

uint8_t Point(int x, int y) { return static_cast<uint8_t>((y << 4) | x); }

}  // namespace

int main(int argc, char** argv) {
  std::string output;
  std::string source = "/usr/share/fonts/X11/75dpi/helvR12-ISO8859-1.pcf.gz";
  bool show = false;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--show") {
      show = true;
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.empty() || positional.size() > 2) {
    std::cerr << "usage: make_helv12 OUTPUT.GFN [FONT.pcf.gz] [--show]\n";
    return 2;
  }
  output = positional[0];
  if (positional.size() == 2) source = positional[1];

  std::optional<std::vector<uint8_t>> bytes = vortelle::tools::ReadGzip(source);
  if (!bytes) {
    std::cerr << "make_helv12: cannot read " << source << "\n";
    return 1;
  }
  Result<Glyphs> glyphs = Error{"the font file is truncated"};
  try {
    glyphs = ReadPcf(*bytes);
  } catch (const std::exception&) {
    // A table reaches past the end of the file: the message above stands.
  }
  if (!glyphs) {
    std::cerr << "make_helv12: " << source << ": " << glyphs.error().message << "\n";
    return 1;
  }

  // Strokes of every glyph, then the record length that fits the largest.
  std::array<std::vector<Bar>, 128> strokes;
  std::array<int, 128> widths{};
  size_t most_points = 0;
  for (int code = kFirstCode + 1; code <= kLastCode; ++code) {
    Result<Grid> grid = PlaceOnGrid((*glyphs)[static_cast<size_t>(code)]);
    if (!grid) {
      std::cerr << "make_helv12: code " << code << ": " << grid.error().message << "\n";
      return 1;
    }
    OpenDotGaps(code, *grid);
    strokes[static_cast<size_t>(code)] = CoverWithBars(*grid);
    for (const Bar& b : strokes[static_cast<size_t>(code)]) {
      widths[static_cast<size_t>(code)] = std::max(widths[static_cast<size_t>(code)], b.x2);
    }
    most_points = std::max(most_points, 2 * strokes[static_cast<size_t>(code)].size());
    if (show) {
      std::cout << "'" << static_cast<char>(code) << "' "
                << strokes[static_cast<size_t>(code)].size() << " strokes, width "
                << widths[static_cast<size_t>(code)] << "\n";
      for (int y = 0; y < kGrid; ++y) {
        std::string line;
        for (int x = 0; x < kGrid; ++x) line += (*grid)[y][x] ? '#' : '.';
        std::cout << "  " << line << "\n";
      }
    }
  }
  const size_t record_length = most_points + 1;

  std::vector<uint8_t> file;
  std::string header = std::to_string(record_length) + "\r\n";
  if (header.size() > record_length) {
    std::cerr << "make_helv12: the glyphs are too small for a header\n";
    return 1;
  }
  header.resize(record_length, ' ');
  file.insert(file.end(), header.begin(), header.end());
  for (int code = kFirstCode; code <= kLastCode; ++code) {
    std::vector<uint8_t> record(record_length, 0);
    if (code == kFirstCode) {
      // The space has no points; the byte where its first point would stand gives its width.
      record[1] = kSpaceWidth;
    } else {
      const std::vector<Bar>& bars = strokes[static_cast<size_t>(code)];
      record[0] = static_cast<uint8_t>(2 * bars.size());
      size_t at = 1;
      for (const Bar& b : bars) {
        record[at++] = Point(b.x1, b.y1);
        record[at++] = Point(b.x2, b.y2);
      }
    }
    file.insert(file.end(), record.begin(), record.end());
  }

  std::ofstream out(output, std::ios::binary);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  if (!out) {
    std::cerr << "make_helv12: cannot write " << output << "\n";
    return 1;
  }
  std::cout << "wrote " << output << ": 96 records of " << record_length << " bytes\n";
  return 0;
}
