#include "lib/fitted_dither.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/palette.hpp"

namespace vortelle::tools {

namespace {

constexpr int kScreenWidth = images::kLargestPcxWidth;
constexpr int kScreenHeight = images::kLargestPcxHeight;
constexpr int kCell = 8;  // pixels in a byte of a plane line
constexpr int kColours = 16;

using Rgb = std::array<float, 3>;

// Green counts most and blue least, as the eye weighs them (and as plain diffusion does).
constexpr Rgb kWeights = {3, 4, 2};

float ToSrgb(float linear) {
  linear = std::clamp(linear, 0.0f, 1.0f);
  return linear <= 0.0031308f ? linear * 12.92f : 1.055f * std::pow(linear, 1 / 2.4f) - 0.055f;
}

std::array<Rgb, kColours> PaletteValues() {
  std::array<Rgb, kColours> values{};
  for (size_t i = 0; i < values.size(); ++i) {
    values[i] = {static_cast<float>(platform::kPalette[i].r),
                 static_cast<float>(platform::kPalette[i].g),
                 static_cast<float>(platform::kPalette[i].b)};
  }
  return values;
}

// One row of the diffusion: the screen row being chosen, and which plane bytes of the cell
// being filled already differ from the cell before it.
class RowChooser {
 public:
  RowChooser(uint8_t* row, int step, float price) : row_(row), step_(step), price_(price) {}

  int Choose(int x, const Rgb& want) {
    static const std::array<Rgb, kColours> palette = PaletteValues();
    if (x / kCell != cell_) {
      cell_ = x / kCell;
      changed_planes_ = 0;
    }
    const int back = x - step_ * kCell;
    const bool has_back = back >= 0 && back < kScreenWidth && price_ > 0;
    const unsigned back_colour = has_back ? row_[back] : 0;
    // Planes already differing cost nothing more; none to compare with, nothing either.
    const unsigned free_planes = has_back ? changed_planes_ : 0xF;
    int best = 0;
    float best_cost = 1e30f;
    for (int c = 0; c < kColours; ++c) {
      const Rgb& p = palette[static_cast<size_t>(c)];
      const float dr = want[0] - p[0];
      const float dg = want[1] - p[1];
      const float db = want[2] - p[2];
      float cost = kWeights[0] * dr * dr + kWeights[1] * dg * dg + kWeights[2] * db * db;
      const unsigned new_planes = (static_cast<unsigned>(c) ^ back_colour) & ~free_planes;
      cost += price_ * static_cast<float>(__builtin_popcount(new_planes));
      if (cost < best_cost) {
        best_cost = cost;
        best = c;
      }
    }
    if (has_back) changed_planes_ |= (static_cast<unsigned>(best) ^ back_colour) & 0xF;
    row_[x] = static_cast<uint8_t>(best);
    return best;
  }

 private:
  uint8_t* row_;
  int step_;
  float price_;
  int cell_ = -1;
  unsigned changed_planes_ = 0;
};

float ToLinear(float srgb) {
  return srgb <= 0.04045f ? srgb / 12.92f : std::pow((srgb + 0.055f) / 1.055f, 2.4f);
}

std::array<Rgb, kColours> PaletteLinear() {
  std::array<Rgb, kColours> values = PaletteValues();
  for (Rgb& value : values) {
    for (float& v : value) v = ToLinear(v / 255.0f);
  }
  return values;
}

// sRGB values 0 to 255 of linear light 0 to 1, from a table fine enough that the nearest
// colour never depends on its steps.
class SrgbTable {
 public:
  SrgbTable() {
    for (size_t i = 0; i < table_.size(); ++i) {
      table_[i] = ToSrgb(static_cast<float>(i) / (table_.size() - 1)) * 255.0f;
    }
  }
  float operator()(float linear) const {
    const float at = std::clamp(linear, 0.0f, 1.0f) * static_cast<float>(table_.size() - 1);
    return table_[static_cast<size_t>(at + 0.5f)];
  }

 private:
  std::array<float, 4097> table_{};
};

}  // namespace

images::ColourPicture DiffuseAtPrice(const LinearImage& scaled, const Placement& placement,
                                     float price) {
  static const std::array<Rgb, kColours> palette = PaletteLinear();
  static const SrgbTable srgb;
  images::ColourPicture screen{
      kScreenWidth, kScreenHeight,
      std::vector<uint8_t>(static_cast<size_t>(kScreenWidth) * kScreenHeight)};
  const int w = scaled.width;
  const int h = scaled.height;
  std::vector<Rgb> work = scaled.pixels;
  auto spread = [&](int x, int y, const Rgb& error, float share) {
    if (x < 0 || x >= w || y >= h) return;
    Rgb& p = work[static_cast<size_t>(y) * w + x];
    for (size_t c = 0; c < 3; ++c) p[c] += error[c] * share;
  };
  for (int y = 0; y < h; ++y) {
    // Serpentine: every other row runs right to left, so the error does not drift one way.
    const bool forward = y % 2 == 0;
    const int step = forward ? 1 : -1;
    uint8_t* row =
        screen.colours.data() + static_cast<size_t>(placement.screen_y + y) * kScreenWidth;
    RowChooser chooser(row, step, price);
    for (int k = 0; k < w; ++k) {
      const int x = forward ? k : w - 1 - k;
      Rgb& p = work[static_cast<size_t>(y) * w + x];
      for (float& v : p) v = std::clamp(v, 0.0f, 1.0f);
      const int colour =
          chooser.Choose(placement.screen_x + x, {srgb(p[0]), srgb(p[1]), srgb(p[2])});
      const Rgb& chosen = palette[static_cast<size_t>(colour)];
      const Rgb error = {p[0] - chosen[0], p[1] - chosen[1], p[2] - chosen[2]};
      spread(x + step, y, error, 7 / 16.0f);
      spread(x - step, y + 1, error, 3 / 16.0f);
      spread(x, y + 1, error, 5 / 16.0f);
      spread(x + step, y + 1, error, 1 / 16.0f);
    }
  }
  return screen;
}

platform::Result<FittedPicture> FitPicture(const LinearImage& scaled, const Placement& placement,
                                           size_t byte_budget) {
  auto attempt = [&](float price) -> platform::Result<FittedPicture> {
    images::ColourPicture screen = DiffuseAtPrice(scaled, placement, price);
    auto pcx = images::EncodePcx(screen);
    if (!pcx) return pcx.error();
    return FittedPicture{std::move(screen), std::move(*pcx), price};
  };
  auto plain = attempt(0);
  if (!plain || plain->pcx.size() <= byte_budget) return plain;
  // A squared error of 255 in green is some 260,000; a price far above it repeats every cell.
  float high = 1e7f;
  auto best = attempt(high);
  if (!best) return best;
  if (best->pcx.size() > byte_budget) {
    return platform::Error{"the picture needs " + std::to_string(best->pcx.size()) +
                           " bytes even with every cell repeated"};
  }
  // Bisection on a logarithmic scale: the size falls as the price rises, if not strictly.
  float low = 1;
  for (int i = 0; i < 24 && high / low > 1.02f; ++i) {
    const float middle = std::sqrt(low * high);
    auto tried = attempt(middle);
    if (!tried) return tried;
    if (tried->pcx.size() <= byte_budget) {
      high = middle;
      best = std::move(tried);
    } else {
      low = middle;
    }
  }
  return best;
}

}  // namespace vortelle::tools
