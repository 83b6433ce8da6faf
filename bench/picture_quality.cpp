// How close vortelle-pcx's pictures come to their sources, as a viewer sees a dithered screen
// from a little distance: source and result at 640 x 350 in the same framing, both blurred with
// a Gaussian of sigma 1.5 pixels in linear light, compared pixel by pixel in CIELAB with
// CIEDE2000. The figure is the mean Delta E; lower is better.
//
//   vortelle_picture_quality [--png-dir DIR] PICTURE...
//
// For each picture, cropped to fill the screen, it prints one row of a Markdown table: the
// encoders' file sizes and Delta E, and the time each took. The encoders:
//   today      Floyd-Steinberg weakened step by step (100, 80, 60, 45, 30, 15, 0 %) until the
//              file fits 65,533 bytes: what the tool did before the fitted diffusion;
//   reference  plain Floyd-Steinberg with no size limit (most files are too large for a show);
//   new        what the tool writes now: plain diffusion when it fits, else the fitted one.
// With --png-dir it writes the three screens of each picture there as PNG files, and the source
// as the screen would show it in true colour.

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "hosts/output_file.hpp"
#include "hosts/screenshot.hpp"
#include "images/image_slots.hpp"
#include "lib/fitted_dither.hpp"
#include "lib/picture.hpp"
#include "platform/palette.hpp"

namespace {

namespace fs = std::filesystem;
using namespace vortelle;
using Rgb = std::array<double, 3>;

// Each screen and source is handled as a 640 x 350 buffer indexed y * kWidth + x; Blur and the
// placement into `source` assume exactly this size.
constexpr int kWidth = 640;
constexpr int kHeight = 350;
// The size every new file must meet: Today stops weakening once a file fits it, and the summary
// line checks each fitted size against it.
constexpr size_t kBudget = static_cast<size_t>(images::kLargestSlotFile);
constexpr double kSigma = 1.5;

// The sRGB transfer curve undone: a straight segment near black, a 2.4 power above; for example
// 0.5 gives ((0.555 / 1.055) ^ 2.4), about 0.214.
double Linear(double srgb) {
  return srgb <= 0.04045 ? srgb / 12.92 : std::pow((srgb + 0.055) / 1.055, 2.4);
}

// A separable Gaussian blur, the edges repeated outwards.
std::vector<Rgb> Blur(const std::vector<Rgb>& image) {
  // With sigma 1.5 the radius is ceil(4.5) = 5, so 11 taps; dividing by their sum below keeps a
  // flat area at its value although the tails beyond 3 sigma are cut.
  const int radius = static_cast<int>(std::ceil(3 * kSigma));
  std::vector<double> kernel(static_cast<size_t>(2 * radius + 1));
  double sum = 0;
  for (int i = -radius; i <= radius; ++i) {
    kernel[static_cast<size_t>(i + radius)] = std::exp(-i * i / (2 * kSigma * kSigma));
    sum += kernel[static_cast<size_t>(i + radius)];
  }
  for (double& k : kernel) k /= sum;
  // One direction per call: `across` walks x and clamps it to 0..639, otherwise y, clamped to
  // 0..349, so border pixels weigh the edge pixel several times.
  auto pass = [&](const std::vector<Rgb>& in, bool across) {
    std::vector<Rgb> out(in.size());
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        Rgb total{};
        for (int i = -radius; i <= radius; ++i) {
          const int sx = across ? std::clamp(x + i, 0, kWidth - 1) : x;
          const int sy = across ? y : std::clamp(y + i, 0, kHeight - 1);
          const Rgb& p = in[static_cast<size_t>(sy) * kWidth + static_cast<size_t>(sx)];
          for (size_t c = 0; c < 3; ++c) total[c] += p[c] * kernel[static_cast<size_t>(i + radius)];
        }
        out[static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)] = total;
      }
    }
    return out;
  };
  // Horizontal, then vertical: the two 1-D passes make the 2-D Gaussian with 22 taps per pixel
  // instead of 121.
  return pass(pass(image, true), false);
}

// Linear sRGB to CIELAB, D65 white.
Rgb Lab(const Rgb& rgb) {
  // Linear RGB to XYZ for D65; X and Z are then divided by the white point's values, while the
  // white's Y is 1.
  const double x = 0.4124564 * rgb[0] + 0.3575761 * rgb[1] + 0.1804375 * rgb[2];
  const double y = 0.2126729 * rgb[0] + 0.7151522 * rgb[1] + 0.0721750 * rgb[2];
  const double z = 0.0193339 * rgb[0] + 0.1191920 * rgb[1] + 0.9503041 * rgb[2];
  auto f = [](double t) {
    // Cube root above 216 / 24389, a straight line below it, so the curve stays continuous and
    // finite slope near black.
    return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116;
  };
  const double fx = f(x / 0.95047);
  const double fy = f(y);
  const double fz = f(z / 1.08883);
  return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

double Ciede2000(const Rgb& lab1, const Rgb& lab2) {
  constexpr double kPi = 3.14159265358979323846;
  auto degrees = [](double radians) { return radians * 180 / kPi; };
  auto radians = [](double degrees) { return degrees * kPi / 180; };
  const double c1 = std::hypot(lab1[1], lab1[2]);
  const double c2 = std::hypot(lab2[1], lab2[2]);
  const double c_mean = (c1 + c2) / 2;
  const double c7 = std::pow(c_mean, 7);
  // g scales a* up for low chroma: at mean chroma 0 it is 0.5, so a* grows by half; at mean chroma
  // 25 the root is about 0.707 and g about 0.146.
  const double g = 0.5 * (1 - std::sqrt(c7 / (c7 + std::pow(25.0, 7))));
  const double a1 = (1 + g) * lab1[1];
  const double a2 = (1 + g) * lab2[1];
  const double cp1 = std::hypot(a1, lab1[2]);
  const double cp2 = std::hypot(a2, lab2[2]);
  auto hue = [&](double b, double a) {
    // A colour with no chroma gets hue 0; with either chroma 0 the hue difference stays 0 below.
    if (a == 0 && b == 0) return 0.0;
    double h = degrees(std::atan2(b, a));
    return h < 0 ? h + 360 : h;
  };
  const double hp1 = hue(lab1[2], a1);
  const double hp2 = hue(lab2[2], a2);
  const double dl = lab2[0] - lab1[0];
  const double dc = cp2 - cp1;
  double dh = 0;
  if (cp1 * cp2 != 0) {
    dh = hp2 - hp1;
    // Brings the difference into -180..180: hues 350 and 10 give -340, turned into +20.
    if (dh > 180) dh -= 360;
    if (dh < -180) dh += 360;
  }
  const double dhh = 2 * std::sqrt(cp1 * cp2) * std::sin(radians(dh / 2));
  const double l_mean = (lab1[0] + lab2[0]) / 2;
  const double cp_mean = (cp1 + cp2) / 2;
  double hp_mean = hp1 + hp2;
  if (cp1 * cp2 != 0) {
    // The mean hue goes the short way round: 350 and 10 sum to 360, not below it, so (360 - 360) /
    // 2 = 0; 10 and 200 give (210 + 360) / 2 = 285. With a grey colour the sum stays, which is the
    // other hue since grey's hue is 0.
    if (std::abs(hp1 - hp2) <= 180) {
      hp_mean /= 2;
    } else {
      hp_mean = hp1 + hp2 < 360 ? (hp1 + hp2 + 360) / 2 : (hp1 + hp2 - 360) / 2;
    }
  }
  const double t =
      1 - 0.17 * std::cos(radians(hp_mean - 30)) + 0.24 * std::cos(radians(2 * hp_mean)) +
      0.32 * std::cos(radians(3 * hp_mean + 6)) - 0.20 * std::cos(radians(4 * hp_mean - 63));
  // A bump of up to 30 degrees around hue 275, the rotation rt uses to couple chroma and hue
  // differences there.
  const double d_theta = 30 * std::exp(-std::pow((hp_mean - 275) / 25, 2));
  const double cp7 = std::pow(cp_mean, 7);
  const double rc = 2 * std::sqrt(cp7 / (cp7 + std::pow(25.0, 7)));
  const double l50 = (l_mean - 50) * (l_mean - 50);
  // Lightness weighting is 1 at L 50 and grows away from it: at L 0, 37.5 / sqrt(2520) makes sl
  // about 1.75.
  const double sl = 1 + 0.015 * l50 / std::sqrt(20 + l50);
  const double sc = 1 + 0.045 * cp_mean;
  const double sh = 1 + 0.015 * cp_mean * t;
  const double rt = -std::sin(radians(2 * d_theta)) * rc;
  const double tl = dl / sl;
  const double tc = dc / sc;
  const double th = dhh / sh;
  return std::sqrt(tl * tl + tc * tc + th * th + rt * tc * th);
}

// Blurring comes before the Lab step so neighbouring dithered pixels are averaged as light, as the
// eye mixes them.
std::vector<Rgb> BlurredLab(const std::vector<Rgb>& linear) {
  std::vector<Rgb> lab = Blur(linear);
  for (Rgb& p : lab) p = Lab(p);
  return lab;
}

// Each palette index becomes its palette colour, 8-bit channels scaled to 0..1 and linearised.
std::vector<Rgb> ScreenLinear(const images::ColourPicture& screen) {
  std::vector<Rgb> out(screen.colours.size());
  for (size_t i = 0; i < out.size(); ++i) {
    const auto& p = platform::kPalette[screen.colours[i]];
    out[i] = {Linear(p.r / 255.0), Linear(p.g / 255.0), Linear(p.b / 255.0)};
  }
  return out;
}

// `source_lab` must already be blurred and have one entry per screen pixel; the screen goes
// through the same blur and conversion, and the mean is over all 224,000 pixels.
double MeanDeltaE(const std::vector<Rgb>& source_lab, const images::ColourPicture& screen) {
  const std::vector<Rgb> lab = BlurredLab(ScreenLinear(screen));
  double sum = 0;
  for (size_t i = 0; i < lab.size(); ++i) sum += Ciede2000(source_lab[i], lab[i]);
  return sum / static_cast<double>(lab.size());
}

// `size` is the PCX byte count, `seconds` is filled by Timed, `note` holds Today's strength or
// "refused".
struct Encoded {
  images::ColourPicture screen;
  size_t size = 0;
  double seconds = 0;
  std::string note;
};

// Wall time of the whole encode call; whatever `seconds` the encoder set is overwritten.
template <typename Encode>
Encoded Timed(Encode encode) {
  const auto start = std::chrono::steady_clock::now();
  Encoded encoded = encode();
  encoded.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return encoded;
}

// Every strength dithers and encodes the full screen again, so the time grows with each attempt
// that is too large.
Encoded Today(const tools::LinearImage& scaled, const tools::Placement& placement) {
  Encoded out;
  for (int percent : {100, 80, 60, 45, 30, 15, 0}) {
    out.screen = tools::PictureOnScreen(scaled, placement, tools::Dithering::FloydSteinberg,
                                        static_cast<float>(percent) / 100);
    out.size = images::EncodePcx(out.screen).value().size();
    out.note = std::to_string(percent) + " %";
    if (out.size <= kBudget) return out;
  }
  // Too large even without dithering: the tool refused it, and this is what it would have been.
  out.note = "refused";
  // The returned screen and size are the 0 % attempt's, and they still count in the means.
  return out;
}

// Encoding or writing failures are passed over silently.
void WritePng(const fs::path& path, const images::ColourPicture& screen) {
  auto png = hosts::EncodeColoursPng(screen.colours.data(), screen.width, screen.height);
  if (png) (void)hosts::WriteFileSafely(path, *png);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<fs::path> pictures;
  fs::path png_dir;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    // A "--png-dir" with nothing after it is taken as a picture path.
    if (argument == "--png-dir" && i + 1 < argc) {
      png_dir = argv[++i];
    } else {
      pictures.emplace_back(argument);
    }
  }
  if (pictures.empty()) {
    std::fprintf(stderr, "usage: vortelle_picture_quality [--png-dir DIR] PICTURE...\n");
    // Exit 2 for usage; an unreadable picture below ends the run with 1 after the rows printed so
    // far.
    return 2;
  }
  std::printf(
      "| Picture | Size today | Delta E today | Size reference | Delta E reference | Size new | "
      "Delta E new | new / reference | Time today | Time new |\n"
      "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  // Indexed today, reference, new.
  double sums[3] = {0, 0, 0};
  int count = 0;
  bool all_fit = true;
  bool none_worse = true;
  for (const fs::path& path : pictures) {
    auto picture = tools::ReadPicture(path);
    if (!picture) {
      std::fprintf(stderr, "%s: %s\n", path.c_str(), picture.error().message.c_str());
      return 1;
    }
    const tools::Placement placement =
        tools::PlacePicture(picture->width, picture->height, tools::Framing::Fill);
    const tools::LinearImage scaled = tools::ScalePicture(*picture, placement);
    // Pixels the placed picture doesn't cover stay 0, black in linear light.
    std::vector<Rgb> source(static_cast<size_t>(kWidth) * kHeight);
    for (int y = 0; y < scaled.height; ++y) {
      for (int x = 0; x < scaled.width; ++x) {
        const auto& p = scaled.pixels[static_cast<size_t>(y) * scaled.width + x];
        source[static_cast<size_t>(placement.screen_y + y) * kWidth + placement.screen_x + x] = {
            p[0], p[1], p[2]};
      }
    }
    // Blurred once, then shared by the three comparisons.
    const std::vector<Rgb> source_lab = BlurredLab(source);

    const Encoded today = Timed([&] { return Today(scaled, placement); });
    Encoded reference;
    // Not timed: its `seconds` stays 0 and is never printed.
    reference.screen =
        tools::PictureOnScreen(scaled, placement, tools::Dithering::FloydSteinberg, 1);
    reference.size = images::EncodePcx(reference.screen).value().size();
    const Encoded fitted = Timed([&] {
      auto result = tools::FitPicture(scaled, placement, kBudget).value();
      // `seconds` is 0 here only until Timed sets it.
      return Encoded{std::move(result.screen), result.pcx.size(), 0, ""};
    });
    const double e_today = MeanDeltaE(source_lab, today.screen);
    const double e_reference = MeanDeltaE(source_lab, reference.screen);
    const double e_new = MeanDeltaE(source_lab, fitted.screen);
    sums[0] += e_today;
    sums[1] += e_reference;
    sums[2] += e_new;
    ++count;
    all_fit = all_fit && fitted.size <= kBudget;
    // `<=` lets a tie count as not worse.
    none_worse = none_worse && e_new <= e_today;
    // The new / reference column shows the cost of the limit: 1.00 means the fitted screen is as
    // close to the source as unlimited diffusion.
    std::printf("| %s | %zu (%s) | %.2f | %zu | %.2f | %zu | %.2f | %.2f | %.2f s | %.2f s |\n",
                path.filename().c_str(), today.size, today.note.c_str(), e_today, reference.size,
                e_reference, fitted.size, e_new, e_new / e_reference, today.seconds,
                fitted.seconds);
    // Flushed per picture, since each row takes seconds and the output may be piped.
    std::fflush(stdout);
    if (!png_dir.empty()) {
      const std::string stem = path.stem().string();
      WritePng(png_dir / (stem + "-today.png"), today.screen);
      WritePng(png_dir / (stem + "-reference.png"), reference.screen);
      WritePng(png_dir / (stem + "-new.png"), fitted.screen);
    }
  }
  // The mean row's ratio is of the mean Delta E values, not the mean of the rows' ratios; `count`
  // is at least 1 since an empty list returned earlier.
  std::printf("| **mean** | | %.3f | | %.3f | | %.3f | %.3f | | |\n", sums[0] / count,
              sums[1] / count, sums[2] / count, sums[2] / sums[1]);
  std::printf("\nEvery new file fits %zu bytes: %s. No picture worse than today: %s.\n", kBudget,
              all_fit ? "yes" : "NO", none_worse ? "yes" : "NO");
  return 0;
}
