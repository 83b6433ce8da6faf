// Draws the pictures of the bundled demo show (examples/demo/*.PCX): scenes, patterns and
// gradients in the 16 colours of the 640 x 350 mode, dithered where colours blend.
//
// Everything here is computed; nothing is read. The same program always writes the same files.
// The pictures are drawn for the screens of the time, which showed the 350 rows over the height of
// a 4:3 tube: a pixel is 480/350 times as tall as it is wide, so a round sun is fewer rows high
// than it is pixels wide.
//
// A slot holds a file of at most 65,533 bytes, so the pictures favour what run-length encoding
// keeps small: flat areas, and gradients that change from row to row but not along a row (an
// ordered dither repeats every 8 pixels, one byte of each plane, so a dithered row is one run).
//
// Usage: make_demo_pictures [OUTPUT_DIRECTORY]   (default: examples/demo)

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "images/pcx_writer.hpp"
#include "lib/picture.hpp"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 350;
// How much taller than wide a pixel is on a 4:3 screen.
constexpr double kPixelAspect = 480.0 / 350.0;
// The largest file an image slot holds.
constexpr uintmax_t kLargestSlotFile = 65'533;

// The colour numbers of the palette.
enum Colour : uint8_t {
  kBlack,
  kBlue,
  kGreen,
  kCyan,
  kRed,
  kMagenta,
  kBrown,
  kLightGrey,
  kDarkGrey,
  kLightBlue,
  kLightGreen,
  kLightCyan,
  kLightRed,
  kLightMagenta,
  kYellow,
  kWhite,
};

using Ramp = std::vector<uint8_t>;

using vortelle::tools::kBayer;

// A small deterministic generator, so the pictures never change between runs.
class Random {
 public:
  explicit Random(uint32_t seed) : state_(seed) {}
  uint32_t Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return state_ >> 8;
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
  double Unit() { return (Next() & 0xFFFF) / 65536.0; }

 private:
  uint32_t state_;
};

class Picture {
 public:
  Picture() : pixels_(kWidth * kHeight, kBlack) {}

  uint8_t At(int x, int y) const { return pixels_[y * kWidth + x]; }
  void Set(int x, int y, uint8_t colour) {
    if (x >= 0 && x < kWidth && y >= 0 && y < kHeight) pixels_[y * kWidth + x] = colour;
  }
  const std::vector<uint8_t>& pixels() const { return pixels_; }

  // The colour at position t (0 to 1) along a ramp, ordered-dithered between its two neighbours.
  static uint8_t Dither(const Ramp& ramp, double t, int x, int y) {
    t = std::clamp(t, 0.0, 1.0) * static_cast<double>(ramp.size() - 1);
    auto i = static_cast<size_t>(t);
    if (i + 1 >= ramp.size()) return ramp.back();
    double threshold = (kBayer[y & 7][x & 7] + 0.5) / 64.0;
    return (t - static_cast<double>(i)) > threshold ? ramp[i + 1] : ramp[i];
  }

  void Fill(int x0, int y0, int x1, int y1, uint8_t colour) {
    for (int y = std::max(y0, 0); y <= std::min(y1, kHeight - 1); ++y) {
      for (int x = std::max(x0, 0); x <= std::min(x1, kWidth - 1); ++x) Set(x, y, colour);
    }
  }
  // Rows y0..y1 graded along the ramp from top to bottom.
  void VerticalGradient(int y0, int y1, const Ramp& ramp) {
    for (int y = y0; y <= y1; ++y) {
      double t = y1 == y0 ? 0.0 : static_cast<double>(y - y0) / (y1 - y0);
      for (int x = 0; x < kWidth; ++x) Set(x, y, Dither(ramp, t, x, y));
    }
  }
  // A disc that looks round on a 4:3 screen: r pixels across, r / kPixelAspect rows down.
  void Disc(double cx, double cy, double r, const std::function<uint8_t(int, int)>& colour) {
    double rows = r / kPixelAspect;
    for (int y = static_cast<int>(cy - rows) - 1; y <= static_cast<int>(cy + rows) + 1; ++y) {
      for (int x = static_cast<int>(cx - r) - 1; x <= static_cast<int>(cx + r) + 1; ++x) {
        double dx = x + 0.5 - cx, dy = (y + 0.5 - cy) * kPixelAspect;
        if (dx * dx + dy * dy <= r * r) Set(x, y, colour(x, y));
      }
    }
  }
  void Line(int x0, int y0, int x1, int y1, uint8_t colour) {
    int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    while (true) {
      Set(x0, y0, colour);
      if (x0 == x1 && y0 == y1) break;
      int e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        x0 += sx;
      }
      if (e2 <= dx) {
        err += dx;
        y0 += sy;
      }
    }
  }

 private:
  std::vector<uint8_t> pixels_;
};

// A ridge line: the sum of a few sines, in rows.
double Ridge(double x, double base, double height, double phase) {
  return base -
         height * (0.55 * std::sin(x * 0.011 + phase) + 0.3 * std::sin(x * 0.027 + 2 * phase) +
                   0.15 * std::sin(x * 0.071 + 3 * phase));
}

void Stars(Picture& p, Random& random, int count, int bottom) {
  for (int i = 0; i < count; ++i) {
    int x = random.Below(kWidth), y = random.Below(bottom);
    uint8_t c = random.Below(5) == 0 ? kWhite : (random.Below(2) ? kLightGrey : kDarkGrey);
    p.Set(x, y, c);
  }
}

// A sun setting over the sea behind two ranges of hills.
Picture Sunset() {
  Picture p;
  Random random(1987);
  const int horizon = 215;
  p.VerticalGradient(0, horizon - 1,
                     {kBlack, kBlue, kBlue, kMagenta, kLightMagenta, kLightRed, kYellow});
  Stars(p, random, 140, 70);
  // The sun, striped in its lower half the way the posters of the time drew it.
  const double cx = 320, cy = 140, r = 78;
  p.Disc(cx, cy, r, [&](int x, int y) -> uint8_t {
    double t = (y - (cy - r)) / (2 * r);
    if (y > cy) {
      int band = static_cast<int>((y - cy) / 11);
      if ((static_cast<int>(y - cy) % 11) < band + 1) return p.At(x, y);
    }
    return Picture::Dither({kWhite, kYellow, kYellow, kLightRed}, t, x, y);
  });
  // Far hills and near hills.
  for (int x = 0; x < kWidth; ++x) {
    int far_top = static_cast<int>(Ridge(x, horizon - 28, 22, 0.7));
    for (int y = far_top; y < horizon; ++y) p.Set(x, y, kMagenta);
    int near_top = static_cast<int>(Ridge(x + 300, horizon - 14, 34, 2.1));
    // The bay in front of the sun, where the near hills sink below the sea.
    near_top += static_cast<int>(70 * std::exp(-std::pow((x - 320) / 150.0, 4)));
    for (int y = near_top; y < horizon; ++y) p.Set(x, y, kBlack);
  }
  // The sea darkens towards the viewer; the sun's reflection breaks into short strokes.
  p.VerticalGradient(horizon, kHeight - 1, {kBlue, kBlue, kBlack});
  for (int y = horizon + 2; y < kHeight; y += 3) {
    double depth = static_cast<double>(y - horizon) / (kHeight - horizon);
    int strokes = 2 + random.Below(3);
    for (int s = 0; s < strokes; ++s) {
      double spread = 60 + 120 * depth;
      int x = static_cast<int>(cx + (random.Unit() - 0.5) * 2 * spread * (0.4 + depth));
      int length = 6 + random.Below(static_cast<int>(20 + 40 * (1 - depth)));
      uint8_t c = depth < 0.35 ? kYellow : (depth < 0.7 ? kLightRed : kMagenta);
      for (int i = 0; i < length; ++i) p.Set(x + i, y, c);
    }
  }
  return p;
}

// A shaded ball lit from the upper left, dithered along a ramp of its colours.
void Ball(Picture& p, double cx, double cy, double r, const Ramp& ramp) {
  const double lx = -0.5, ly = -0.6, lz = 0.62;
  p.Disc(cx, cy, r, [&](int x, int y) -> uint8_t {
    double nx = (x + 0.5 - cx) / r, ny = (y + 0.5 - cy) * kPixelAspect / r;
    double nz = std::sqrt(std::max(0.0, 1 - nx * nx - ny * ny));
    double light = std::max(0.0, nx * lx + ny * ly + nz * lz);
    double highlight = std::pow(light, 24);
    return Picture::Dither(ramp, std::min(1.0, 0.08 + 0.8 * light + highlight), x, y);
  });
}

// A glowing grid running to the horizon under an evening sky, with three balls on it.
Picture Grid() {
  Picture p;
  Random random(2600);
  const int horizon = 160;
  p.VerticalGradient(0, horizon - 1, {kBlack, kBlack, kBlue, kMagenta, kLightMagenta});
  Stars(p, random, 90, 90);
  // Sun on the horizon, in bands.
  p.Disc(320, horizon, 60, [&](int x, int y) -> uint8_t {
    if (y >= horizon) return p.At(x, y);
    int from_top = y - (horizon - 60);
    if (from_top > 24 && (from_top % 8) < (from_top - 16) / 8) return p.At(x, y);
    return Picture::Dither({kYellow, kLightRed, kLightMagenta}, from_top / 60.0, x, y);
  });
  p.VerticalGradient(horizon, kHeight - 1, {kMagenta, kBlack, kBlack, kBlack});
  // Lines across, closer together towards the horizon.
  for (int k = 3; k < 40; ++k) {
    int y = horizon + static_cast<int>(std::pow(k / 14.0, 2.2) * 14);
    if (y >= kHeight) break;
    for (int x = 0; x < kWidth; ++x) p.Set(x, y, kLightMagenta);
  }
  // Lines that meet at the vanishing point.
  for (int k = -24; k <= 24; ++k) {
    int x_bottom = 320 + k * 60;
    p.Line(320 + k * 4, horizon, x_bottom, kHeight - 1, kLightMagenta);
  }
  p.Line(0, horizon, kWidth - 1, horizon, kLightCyan);
  Ball(p, 160, 262, 46, {kBlack, kBlue, kLightBlue, kLightCyan, kWhite});
  Ball(p, 470, 290, 38, {kBlack, kRed, kLightRed, kYellow, kWhite});
  Ball(p, 350, 215, 24, {kBlack, kGreen, kLightGreen, kWhite});
  return p;
}

// A ringed planet and its moon in a field of stars.
Picture Planet() {
  Picture p;
  Random random(42);
  Stars(p, random, 420, kHeight);
  const double cx = 430, cy = 205, r = 118;
  const double lx = -0.75, ly = -0.35, lz = 0.56;
  // Ring: an ellipse band, drawn in two halves so the planet hides its back part.
  auto ring = [&](bool front) {
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        double dx = (x - cx) / 2.25, dy = (y - cy) * kPixelAspect / 0.4 / 2.25;
        double d = std::sqrt(dx * dx + dy * dy);
        if (d < 64 || d > 100) continue;
        if ((y > cy) != front) continue;
        if (d > 78 && d < 82) continue;  // the gap in the ring
        p.Set(x, y, Picture::Dither({kDarkGrey, kBrown, kLightGrey}, (d - 64) / 36, x, y));
      }
    }
  };
  ring(false);
  p.Disc(cx, cy, r, [&](int x, int y) -> uint8_t {
    double nx = (x + 0.5 - cx) / r, ny = (y + 0.5 - cy) * kPixelAspect / r;
    double nz = std::sqrt(std::max(0.0, 1 - nx * nx - ny * ny));
    double light = std::max(0.0, nx * lx + ny * ly + nz * lz);
    // Bands of cloud by latitude.
    double band = 0.5 + 0.5 * std::sin(ny * 17 + 1.5 * std::sin(ny * 5));
    Ramp ramp = band > 0.55 ? Ramp{kBlack, kRed, kBrown, kYellow}
                            : Ramp{kBlack, kBrown, kLightRed, kYellow, kWhite};
    return Picture::Dither(ramp, 0.05 + 0.95 * light, x, y);
  });
  ring(true);
  // The moon, grey, with a few craters.
  const double mx = 120, my = 90, mr = 40;
  p.Disc(mx, my, mr, [&](int x, int y) -> uint8_t {
    double nx = (x + 0.5 - mx) / mr, ny = (y + 0.5 - my) * kPixelAspect / mr;
    double nz = std::sqrt(std::max(0.0, 1 - nx * nx - ny * ny));
    double light = std::max(0.0, nx * lx + ny * ly + nz * lz);
    return Picture::Dither({kBlack, kDarkGrey, kLightGrey, kWhite}, light, x, y);
  });
  for (auto [x, y, cr] : std::array<std::array<double, 3>, 4>{
           {{105, 80, 7}, {128, 104, 5}, {98, 106, 4}, {132, 74, 3}}}) {
    p.Disc(x, y, cr, [&](int px, int py) -> uint8_t {
      return p.At(px, py) == kWhite ? kLightGrey : kDarkGrey;
    });
  }
  return p;
}

// A city at night: towers with lit windows under a full moon, mirrored in the river.
Picture City() {
  Picture p;
  Random random(1989);
  const int water = 290;
  p.VerticalGradient(0, water - 1, {kBlack, kBlack, kBlue, kBlue, kMagenta});
  Stars(p, random, 120, 140);
  p.Disc(520, 70, 30, [](int, int) -> uint8_t { return kWhite; });
  p.Disc(510, 64, 6, [](int, int) -> uint8_t { return kLightGrey; });
  p.Disc(530, 82, 4, [](int, int) -> uint8_t { return kLightGrey; });
  // Two rows of towers: the far ones dark blue-grey, the near ones black with windows.
  for (int layer = 0; layer < 2; ++layer) {
    int x = -random.Below(20);
    while (x < kWidth) {
      int w = (layer == 0 ? 24 : 40) + random.Below(layer == 0 ? 24 : 40);
      int h = (layer == 0 ? 90 : 50) + random.Below(layer == 0 ? 90 : 120);
      int top = water - h;
      uint8_t body = layer == 0 ? kDarkGrey : kBlack;
      p.Fill(x, top, x + w - 1, water - 1, body);
      if (layer == 1) {
        if (random.Below(3) == 0) p.Fill(x + w / 2 - 1, top - 18, x + w / 2, top - 1, body);
        for (int wy = top + 6; wy + 5 < water - 4; wy += 10) {
          for (int wx = x + 5; wx + 4 < x + w - 4; wx += 8) {
            int lit = random.Below(10);
            if (lit < 5) continue;
            p.Fill(wx, wy, wx + 3, wy + 5, lit < 8 ? kYellow : (lit < 9 ? kBrown : kWhite));
          }
        }
      }
      x += w + (layer == 0 ? random.Below(6) : 4 + random.Below(16));
    }
  }
  // The river: the skyline mirrored, broken into ripples, over dark water.
  for (int y = water; y < kHeight; ++y) {
    int source = water - 1 - (y - water) * 2;
    int shift = static_cast<int>(3 * std::sin(y * 1.7));
    for (int x = 0; x < kWidth; ++x) {
      uint8_t above =
          source >= 0 ? p.At(std::clamp(x + shift, 0, kWidth - 1), source) : uint8_t{kBlack};
      bool ripple = (y % 3) == 0;
      uint8_t c = kBlack;
      if (above == kYellow || above == kWhite) {
        c = ripple ? kBlack : kBrown;
      } else if (!ripple && (above == kBlue || above == kMagenta)) {
        c = kBlue;
      }
      p.Set(x, y, c);
    }
  }
  return p;
}

// A quilt of patterned squares: checks, stripes, steps and rings in rainbow order.
Picture Quilt() {
  Picture p;
  const std::array<std::array<uint8_t, 2>, 7> pairs = {{
      {kRed, kLightRed},
      {kBrown, kYellow},
      {kGreen, kLightGreen},
      {kCyan, kLightCyan},
      {kBlue, kLightBlue},
      {kMagenta, kLightMagenta},
      {kDarkGrey, kLightGrey},
  }};
  // Eight squares across and six down, each 80 pixels wide and 58 or 59 rows high, which is
  // square on the screen.
  const int columns = 8, rows = 6, tile_w = kWidth / columns;
  for (int y = 0; y < kHeight; ++y) {
    int ty = y * rows / kHeight;
    int top = (ty * kHeight + rows - 1) / rows;
    int bottom = ((ty + 1) * kHeight + rows - 1) / rows;
    // Distances within a square in screen units, where a row counts kPixelAspect.
    double dy = (y - top + 0.5 - (bottom - top) / 2.0) * kPixelAspect;
    for (int x = 0; x < kWidth; ++x) {
      int tx = x / tile_w;
      double dx = x % tile_w + 0.5 - tile_w / 2.0;
      const auto& pair = pairs[(tx + ty) % pairs.size()];
      bool first = true;
      switch ((tx * 3 + ty * 5) % 5) {
        case 0:  // checks
          first = (static_cast<int>((dx + 40) / 16) + static_cast<int>((dy + 40) / 16)) % 2 == 0;
          break;
        case 1:  // stripes
          first = static_cast<int>((dy + 40) / 10) % 2 == 0;
          break;
        case 2:  // nested squares
          first = static_cast<int>(std::max(std::abs(dx), std::abs(dy)) / 6) % 2 == 0;
          break;
        case 3:  // rings
          first = static_cast<int>(std::sqrt(dx * dx + dy * dy) / 6) % 2 == 0;
          break;
        default:  // a diamond on the lighter colour
          first = std::abs(dx) + std::abs(dy) > 30;
          break;
      }
      // A black seam between squares.
      bool seam = x % tile_w == 0 || y == top;
      p.Set(x, y, seam ? uint8_t{kBlack} : first ? pair[0] : pair[1]);
    }
  }
  return p;
}

struct Output {
  const char* name;
  Picture (*draw)();
};

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path directory = argc > 1 ? argv[1] : "examples/demo";
  const std::array<Output, 5> outputs = {{
      {"SUNSET.PCX", Sunset},
      {"GRID.PCX", Grid},
      {"PLANET.PCX", Planet},
      {"CITY.PCX", City},
      {"QUILT.PCX", Quilt},
  }};
  int status = 0;
  for (const Output& output : outputs) {
    Picture picture = output.draw();
    std::filesystem::path file = directory / output.name;
    auto pcx = vortelle::images::EncodePcx({kWidth, kHeight, picture.pixels()});
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (pcx) {
      out.write(reinterpret_cast<const char*>(pcx->data()),
                static_cast<std::streamsize>(pcx->size()));
    }
    if (!pcx || !out.flush()) {
      std::cerr << "make_demo_pictures: cannot write " << file.string() << " "
                << (pcx ? "" : pcx.error().message) << "\n";
      return 1;
    }
    out.close();
    uintmax_t size = std::filesystem::file_size(file);
    std::cout << file.string() << ": " << size << " bytes\n";
    if (size > kLargestSlotFile) {
      std::cerr << "make_demo_pictures: " << file.string()
                << " is larger than an image slot holds (" << kLargestSlotFile << " bytes)\n";
      status = 1;
    }
  }
  return status;
}
