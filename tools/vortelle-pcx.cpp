// vortelle-pcx IN.png OUT.PCX
//
// Turns any PNG into a picture the player shows as it is meant: 640 x 350 pixels in the 16 fixed
// colours of the display, written as a 16-colour four-plane PCX. The player ignores a file's own
// palette, so the colours must be these from the start.
//
// The PNG is read with libpng (any colour type and depth; transparent parts go over black),
// scaled to 640 x 350 in linear light (an area average when it shrinks, bilinear when it grows;
// a 4:3 picture fills the screen as the display stretches its pixels to 4:3 again), and mapped to
// the palette with Floyd-Steinberg error diffusion, serpentine, in sRGB values.
//
// The player holds a picture file of at most 65,533 bytes, and full error diffusion of a
// photograph leaves the run-length encoding little to work with (some 110,000 bytes). When the
// file would be too large, the diffusion is weakened step by step, down to plain nearest colours,
// until it fits; the tool says so. A picture that does not fit even then is refused.

#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "images/image_slots.hpp"
#include "images/pcx_writer.hpp"
#include "platform/palette.hpp"

namespace {

constexpr int kWidth = vortelle::images::kLargestPcxWidth;
constexpr int kHeight = vortelle::images::kLargestPcxHeight;
constexpr auto kLargestSlotFile = static_cast<size_t>(vortelle::images::kLargestSlotFile);
// Error diffusion strengths tried, in per cent, until the file fits.
constexpr std::array<int, 7> kDitherStrengths = {100, 80, 60, 45, 30, 15, 0};
// Pictures larger than this are refused rather than taking gigabytes to read.
constexpr uint64_t kLargestInputPixels = 100'000'000;

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::array<float, 3>> pixels;  // linear light, 0 to 1
};

float ToLinear(float srgb) {
  return srgb <= 0.04045f ? srgb / 12.92f : std::pow((srgb + 0.055f) / 1.055f, 2.4f);
}

float ToSrgb(float linear) {
  linear = std::clamp(linear, 0.0f, 1.0f);
  return linear <= 0.0031308f ? linear * 12.92f : 1.055f * std::pow(linear, 1 / 2.4f) - 0.055f;
}

vortelle::platform::Result<Image> ReadPng(const char* path) {
  using vortelle::platform::Error;
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path)) return Error{png.message};
  if (static_cast<uint64_t>(png.width) * png.height > kLargestInputPixels) {
    png_image_free(&png);
    return Error{"the picture is larger than 100 million pixels"};
  }
  png.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr)) {
    Error error{png.message};
    png_image_free(&png);
    return error;
  }
  Image image;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.pixels.resize(static_cast<size_t>(image.width) * image.height);
  std::array<float, 256> linear{};
  for (int v = 0; v < 256; ++v) linear[static_cast<size_t>(v)] = ToLinear(v / 255.0f);
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    // Straight alpha over black: the screen behind a show is black.
    const float alpha = rgba[4 * i + 3] / 255.0f;
    for (size_t c = 0; c < 3; ++c) image.pixels[i][c] = linear[rgba[4 * i + c]] * alpha;
  }
  return image;
}

// For each output position, the source positions it takes and their weights.
using Weights = std::vector<std::vector<std::pair<int, float>>>;

Weights ResampleWeights(int from, int to) {
  Weights weights(static_cast<size_t>(to));
  const double scale = static_cast<double>(from) / to;
  for (int i = 0; i < to; ++i) {
    auto& w = weights[static_cast<size_t>(i)];
    if (scale <= 1.0) {
      // Growing: bilinear between the two nearest source pixels.
      double centre = std::clamp((i + 0.5) * scale - 0.5, 0.0, from - 1.0);
      int left = static_cast<int>(std::floor(centre));
      int right = std::min(left + 1, from - 1);
      auto t = static_cast<float>(centre - left);
      w.push_back({left, 1 - t});
      if (right != left) w.push_back({right, t});
      continue;
    }
    // Shrinking: every source pixel counts by how much of it the output pixel covers.
    const double start = i * scale;
    const double end = (i + 1) * scale;
    for (int j = static_cast<int>(std::floor(start)); j < end && j < from; ++j) {
      double overlap = std::min<double>(end, j + 1) - std::max<double>(start, j);
      if (overlap > 0) w.push_back({j, static_cast<float>(overlap / scale)});
    }
  }
  return weights;
}

Image Scale(const Image& in, int width, int height) {
  const Weights across = ResampleWeights(in.width, width);
  const Weights down = ResampleWeights(in.height, height);
  Image wide{width, in.height,
             std::vector<std::array<float, 3>>(static_cast<size_t>(width) * in.height)};
  for (int y = 0; y < in.height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::array<float, 3> sum{};
      for (auto [j, w] : across[static_cast<size_t>(x)]) {
        const auto& p = in.pixels[static_cast<size_t>(y) * in.width + j];
        for (size_t c = 0; c < 3; ++c) sum[c] += p[c] * w;
      }
      wide.pixels[static_cast<size_t>(y) * width + x] = sum;
    }
  }
  Image out{width, height, std::vector<std::array<float, 3>>(static_cast<size_t>(width) * height)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::array<float, 3> sum{};
      for (auto [j, w] : down[static_cast<size_t>(y)]) {
        const auto& p = wide.pixels[static_cast<size_t>(j) * width + x];
        for (size_t c = 0; c < 3; ++c) sum[c] += p[c] * w;
      }
      out.pixels[static_cast<size_t>(y) * width + x] = sum;
    }
  }
  return out;
}

// The palette colour nearest to an sRGB value, green counting most and blue least, as the eye
// weighs them.
int Nearest(const std::array<float, 3>& rgb) {
  int best = 0;
  float best_distance = 1e30f;
  for (size_t i = 0; i < vortelle::platform::kPalette.size(); ++i) {
    const auto& p = vortelle::platform::kPalette[i];
    const float dr = rgb[0] - p.r;
    const float dg = rgb[1] - p.g;
    const float db = rgb[2] - p.b;
    const float distance = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
    if (distance < best_distance) {
      best_distance = distance;
      best = static_cast<int>(i);
    }
  }
  return best;
}

// Floyd-Steinberg with the error passed on scaled by `strength` (1: in full, 0: not at all).
vortelle::images::ColourPicture Dither(const Image& image, float strength) {
  const int w = image.width;
  const int h = image.height;
  std::vector<std::array<float, 3>> work(image.pixels.size());
  for (size_t i = 0; i < work.size(); ++i) {
    for (size_t c = 0; c < 3; ++c) work[i][c] = ToSrgb(image.pixels[i][c]) * 255.0f;
  }
  vortelle::images::ColourPicture picture{w, h, std::vector<uint8_t>(work.size())};
  auto spread = [&](int x, int y, const std::array<float, 3>& error, float share) {
    if (x < 0 || x >= w || y >= h) return;
    auto& p = work[static_cast<size_t>(y) * w + x];
    for (size_t c = 0; c < 3; ++c) p[c] += error[c] * share;
  };
  for (int y = 0; y < h; ++y) {
    // Serpentine: every other row runs right to left, so the error does not drift one way.
    const bool forward = y % 2 == 0;
    const int step = forward ? 1 : -1;
    for (int k = 0; k < w; ++k) {
      const int x = forward ? k : w - 1 - k;
      auto& p = work[static_cast<size_t>(y) * w + x];
      for (float& v : p) v = std::clamp(v, 0.0f, 255.0f);
      const int colour = Nearest(p);
      picture.colours[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(colour);
      const auto& chosen = vortelle::platform::kPalette[static_cast<size_t>(colour)];
      const std::array<float, 3> error = {
          (p[0] - chosen.r) * strength, (p[1] - chosen.g) * strength, (p[2] - chosen.b) * strength};
      spread(x + step, y, error, 7 / 16.0f);
      spread(x - step, y + 1, error, 3 / 16.0f);
      spread(x, y + 1, error, 5 / 16.0f);
      spread(x + step, y + 1, error, 1 / 16.0f);
    }
  }
  return picture;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "vortelle-pcx: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr,
                 "usage: vortelle-pcx IN.png OUT.PCX\n"
                 "Converts a PNG picture into a 640 x 350, 16-colour PCX picture for a show.\n");
    return 2;
  }
  const char* in_path = argv[1];
  const char* out_path = argv[2];

  vortelle::platform::Result<Image> image = ReadPng(in_path);
  if (!image) {
    return Fail(std::string("cannot read ") + in_path +
                " as a PNG picture: " + image.error().message);
  }
  const Image scaled = Scale(*image, kWidth, kHeight);
  std::vector<uint8_t> pcx;
  for (int percent : kDitherStrengths) {
    auto encoded = vortelle::images::EncodePcx(Dither(scaled, static_cast<float>(percent) / 100));
    if (!encoded) return Fail("cannot encode the picture: " + encoded.error().message);
    pcx = std::move(*encoded);
    if (pcx.size() <= kLargestSlotFile) {
      if (percent != 100) {
        std::fprintf(stderr,
                     "vortelle-pcx: dithering weakened to %d%% so that the file fits the player's "
                     "%d-byte limit\n",
                     percent, static_cast<int>(kLargestSlotFile));
      }
      break;
    }
  }
  if (pcx.size() > kLargestSlotFile) {
    return Fail("the picture needs " + std::to_string(pcx.size()) +
                " bytes even without dithering; the player loads at most " +
                std::to_string(kLargestSlotFile) + " (try a picture with larger plain areas)");
  }

  std::ofstream out(out_path, std::ios::binary | std::ios::trunc);
  if (out)
    out.write(reinterpret_cast<const char*>(pcx.data()), static_cast<std::streamsize>(pcx.size()));
  if (!out || !out.flush()) return Fail(std::string("cannot write ") + out_path);
  return 0;
}
