#include "lib/picture.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <system_error>
#include <utility>

#include "lib/fitted_dither.hpp"
#include "lib/input_file.hpp"
#include "lib/picture_header.hpp"
#include "platform/palette.hpp"
#include "platform/text.hpp"

namespace vortelle::tools {

namespace {

using platform::Error;
using platform::Result;

constexpr int kScreenWidth = images::kLargestPcxWidth;
constexpr int kScreenHeight = images::kLargestPcxHeight;
// Nothing larger is read; the pixel limit refuses such pictures anyway.
constexpr std::uintmax_t kLargestInputFile = 1u << 30;

float ToLinear(float srgb) {
  return srgb <= 0.04045f ? srgb / 12.92f : std::pow((srgb + 0.055f) / 1.055f, 2.4f);
}

float ToSrgb(float linear) {
  linear = std::clamp(linear, 0.0f, 1.0f);
  return linear <= 0.0031308f ? linear * 12.92f : 1.055f * std::pow(linear, 1 / 2.4f) - 0.055f;
}

std::string TooLarge(uint64_t width, uint64_t height) {
  return "the picture is " + std::to_string(width) + " x " + std::to_string(height) +
         " pixels, more than the " + std::to_string(kLargestInputPixels / 1'000'000) +
         " million this tool takes";
}

// 8-bit sRGB with straight alpha to linear light over black.
LinearImage FromRgba(int width, int height, const uint8_t* rgba, size_t pitch) {
  LinearImage image{width, height, {}};
  image.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  std::array<float, 256> linear{};
  for (int v = 0; v < 256; ++v) linear[static_cast<size_t>(v)] = ToLinear(v / 255.0f);
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = rgba + static_cast<size_t>(y) * pitch;
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = row + 4 * static_cast<size_t>(x);
      const float alpha = p[3] / 255.0f;
      auto& out =
          image
              .pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
      for (size_t c = 0; c < 3; ++c) out[c] = linear[p[c]] * alpha;
    }
  }
  return image;
}

// libpng reads PNG itself, gamma and 16-bit samples included, which SDL2_image does not.
Result<LinearImage> ReadPng(const std::vector<uint8_t>& bytes) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
    return Error{png.message};
  }
  if (static_cast<uint64_t>(png.width) * png.height > kLargestInputPixels) {
    png_image_free(&png);
    return Error{TooLarge(png.width, png.height)};
  }
  png.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr)) {
    png_image_free(&png);
    return Error{png.message};
  }
  return FromRgba(static_cast<int>(png.width), static_cast<int>(png.height), rgba.data(),
                  4 * static_cast<size_t>(png.width));
}

struct SurfaceDeleter {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// The decoder of the format the header was read for, and no other: SDL2_image's general loader
// would take the first format whose signature it finds anywhere in the file.
SDL_Surface* Decode(PictureFormat format, SDL_RWops* source) {
  switch (format) {
    case PictureFormat::Jpeg:
      return IMG_LoadJPG_RW(source);
    case PictureFormat::Gif:
      return IMG_LoadGIF_RW(source);
    case PictureFormat::Bmp:
      return IMG_LoadBMP_RW(source);
    case PictureFormat::WebP:
      return IMG_LoadWEBP_RW(source);
    case PictureFormat::Pcx:
      return IMG_LoadPCX_RW(source);
    case PictureFormat::Pnm:
      return IMG_LoadPNM_RW(source);
    case PictureFormat::Png:
      break;
  }
  return nullptr;
}

Result<LinearImage> ReadWithSdlImage(const std::vector<uint8_t>& bytes, PictureFormat format) {
  SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (source == nullptr) {
    return Error{SDL_GetError()};
  }
  Surface loaded(Decode(format, source));
  SDL_RWclose(source);
  if (!loaded) {
    // Some of the library's decoders fail without a word; their own messages may quote the
    // file, so they are shown escaped.
    const std::string why = vortelle::platform::EscapeUnprintable(IMG_GetError());
    Error error{
        std::string("a damaged ") + FormatName(format) + " picture" +
        (why.empty() ? std::string(" (the image library gives no reason)") : " (" + why + ")")};
    IMG_Quit();
    return error;
  }
  IMG_Quit();
  if (static_cast<uint64_t>(loaded->w) * static_cast<uint64_t>(loaded->h) > kLargestInputPixels) {
    return Error{TooLarge(static_cast<uint64_t>(loaded->w), static_cast<uint64_t>(loaded->h))};
  }
  // Converting to a format with alpha turns a GIF's transparent colour key into alpha 0.
  Surface rgba(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
  if (!rgba || SDL_LockSurface(rgba.get()) != 0) {
    return Error{std::string("cannot convert the picture: ") + SDL_GetError()};
  }
  LinearImage image = FromRgba(rgba->w, rgba->h, static_cast<const uint8_t*>(rgba->pixels),
                               static_cast<size_t>(rgba->pitch));
  SDL_UnlockSurface(rgba.get());
  return image;
}

// For each output position, the source positions it takes and their weights.
using Weights = std::vector<std::vector<std::pair<int, float>>>;

Weights ResampleWeights(int offset, int from, int to) {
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
      w.push_back({offset + left, 1 - t});
      if (right != left) w.push_back({offset + right, t});
      continue;
    }
    // Shrinking: every source pixel counts by how much of it the output pixel covers.
    const double start = i * scale;
    const double end = (i + 1) * scale;
    for (int j = static_cast<int>(std::floor(start)); j < end && j < from; ++j) {
      double overlap = std::min<double>(end, j + 1) - std::max<double>(start, j);
      if (overlap > 0) w.push_back({offset + j, static_cast<float>(overlap / scale)});
    }
  }
  return weights;
}

// The palette colour nearest to an sRGB value, green counting most and blue least, as the eye
// weighs them.
int Nearest(const std::array<float, 3>& rgb) {
  int best = 0;
  float best_distance = 1e30f;
  for (size_t i = 0; i < platform::kPalette.size(); ++i) {
    const auto& p = platform::kPalette[i];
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

std::vector<std::array<float, 3>> SrgbValues(const LinearImage& image) {
  std::vector<std::array<float, 3>> values(image.pixels.size());
  for (size_t i = 0; i < values.size(); ++i) {
    for (size_t c = 0; c < 3; ++c) values[i][c] = ToSrgb(image.pixels[i][c]) * 255.0f;
  }
  return values;
}

// Floyd-Steinberg with the error passed on scaled by `strength`.
std::vector<uint8_t> DiffuseError(const LinearImage& image, float strength) {
  const int w = image.width;
  const int h = image.height;
  std::vector<std::array<float, 3>> work = SrgbValues(image);
  std::vector<uint8_t> colours(work.size());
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
      colours[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(colour);
      const auto& chosen = platform::kPalette[static_cast<size_t>(colour)];
      const std::array<float, 3> error = {
          (p[0] - chosen.r) * strength, (p[1] - chosen.g) * strength, (p[2] - chosen.b) * strength};
      spread(x + step, y, error, 7 / 16.0f);
      spread(x - step, y + 1, error, 3 / 16.0f);
      spread(x, y + 1, error, 5 / 16.0f);
      spread(x + step, y + 1, error, 1 / 16.0f);
    }
  }
  return colours;
}

// Ordered dithering: each pixel is moved by its threshold in the Bayer matrix, up to half the
// step between the palette's levels (55h) either way, before its nearest colour is taken. The
// matrix is fixed to the screen, so a plain area repeats every eight pixels, which the PCX
// run-length encoding packs well.
std::vector<uint8_t> OrderedDither(const LinearImage& image, int screen_x, int screen_y,
                                   float strength) {
  constexpr float kLevelStep = 0x55;
  const std::vector<std::array<float, 3>> values = SrgbValues(image);
  std::vector<uint8_t> colours(values.size());
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const int threshold =
          kBayer[static_cast<size_t>((screen_y + y) % 8)][static_cast<size_t>((screen_x + x) % 8)];
      const float shift = ((threshold + 0.5f) / 64.0f - 0.5f) * kLevelStep * strength;
      std::array<float, 3> p = values[static_cast<size_t>(y) * image.width + x];
      for (float& v : p) v = std::clamp(v + shift, 0.0f, 255.0f);
      colours[static_cast<size_t>(y) * image.width + x] = static_cast<uint8_t>(Nearest(p));
    }
  }
  return colours;
}

}  // namespace

Result<LinearImage> ReadPicture(const std::filesystem::path& path) {
  Result<std::vector<uint8_t>> bytes = ReadInputFile(path, kLargestInputFile);
  if (!bytes) return bytes.error();
  if (bytes->empty()) {
    return Error{"the file is empty"};
  }
  Result<PictureHeader> header = ReadPictureHeader(*bytes);
  if (!header) return header.error();
  if (header->width * header->height > kLargestInputPixels) {
    return Error{TooLarge(header->width, header->height)};
  }
  if (header->format == PictureFormat::Png) return ReadPng(*bytes);
  return ReadWithSdlImage(*bytes, header->format);
}

Placement PlacePicture(int width, int height, Framing framing) {
  Placement p{0, 0, width, height, 0, 0, kScreenWidth, kScreenHeight};
  // Cross products keep the comparisons of shapes exact.
  const int64_t w = width;
  const int64_t h = height;
  if (w * kScreenHeight == h * kScreenWidth || framing == Framing::Stretch) return p;
  const bool wider = w * 3 > h * 4;
  if (w * 3 == h * 4) return p;
  if (framing == Framing::Fill) {
    if (wider) {
      p.crop_width = static_cast<int>(std::max<int64_t>(1, (h * 4 + 1) / 3));
      p.crop_x = (width - p.crop_width) / 2;
    } else {
      p.crop_height = static_cast<int>(std::max<int64_t>(1, (w * 3 + 2) / 4));
      p.crop_y = (height - p.crop_height) / 2;
    }
    return p;
  }
  if (wider) {
    // Full width; the height the picture's shape gives on a 4:3 screen of 350 lines.
    p.screen_height = static_cast<int>(
        std::clamp<int64_t>((2 * 4 * kScreenHeight * h + 3 * w) / (2 * 3 * w), 1, kScreenHeight));
    p.screen_y = (kScreenHeight - p.screen_height) / 2;
  } else {
    p.screen_width = static_cast<int>(
        std::clamp<int64_t>((2 * 3 * kScreenWidth * w + 4 * h) / (2 * 4 * h), 1, kScreenWidth));
    p.screen_x = (kScreenWidth - p.screen_width) / 2;
  }
  return p;
}

LinearImage ScalePicture(const LinearImage& in, const Placement& p) {
  const int width = p.screen_width;
  const int height = p.screen_height;
  const Weights across = ResampleWeights(p.crop_x, p.crop_width, width);
  const Weights down = ResampleWeights(p.crop_y, p.crop_height, height);
  // Across first, for the rows the placement uses.
  LinearImage wide{width, p.crop_height,
                   std::vector<std::array<float, 3>>(static_cast<size_t>(width) * p.crop_height)};
  for (int y = 0; y < p.crop_height; ++y) {
    const size_t row = static_cast<size_t>(p.crop_y + y) * static_cast<size_t>(in.width);
    for (int x = 0; x < width; ++x) {
      std::array<float, 3> sum{};
      for (auto [j, w] : across[static_cast<size_t>(x)]) {
        const auto& px = in.pixels[row + static_cast<size_t>(j)];
        for (size_t c = 0; c < 3; ++c) sum[c] += px[c] * w;
      }
      wide.pixels[static_cast<size_t>(y) * width + x] = sum;
    }
  }
  LinearImage out{width, height,
                  std::vector<std::array<float, 3>>(static_cast<size_t>(width) * height)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::array<float, 3> sum{};
      for (auto [j, w] : down[static_cast<size_t>(y)]) {
        const auto& px = wide.pixels[static_cast<size_t>(j - p.crop_y) * width + x];
        for (size_t c = 0; c < 3; ++c) sum[c] += px[c] * w;
      }
      out.pixels[static_cast<size_t>(y) * width + x] = sum;
    }
  }
  return out;
}

images::ColourPicture PictureOnScreen(const LinearImage& scaled, const Placement& placement,
                                      Dithering dithering, float strength) {
  std::vector<uint8_t> colours;
  switch (dithering) {
    case Dithering::Fitted:
      return DiffuseAtPrice(scaled, placement, 0);
    case Dithering::FloydSteinberg:
      colours = DiffuseError(scaled, strength);
      break;
    case Dithering::Ordered:
      colours = OrderedDither(scaled, placement.screen_x, placement.screen_y, strength);
      break;
    case Dithering::None:
      colours = DiffuseError(scaled, 0.0f);
      break;
  }
  images::ColourPicture screen{
      kScreenWidth, kScreenHeight,
      std::vector<uint8_t>(static_cast<size_t>(kScreenWidth) * kScreenHeight)};
  for (int y = 0; y < scaled.height; ++y) {
    std::copy_n(colours.begin() + static_cast<ptrdiff_t>(y) * scaled.width, scaled.width,
                screen.colours.begin() +
                    static_cast<ptrdiff_t>(placement.screen_y + y) * kScreenWidth +
                    placement.screen_x);
  }
  return screen;
}

}  // namespace vortelle::tools
