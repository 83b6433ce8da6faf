#include "hosts/recorder/video_picture.hpp"

#include <cmath>
#include <cstring>

#include "platform/palette.hpp"

namespace vortelle::hosts {

namespace {

constexpr int kUnit = 256;  // weights are in 1/256 of a picture pixel

// BT.709 in video range: Y from 16 to 235, Cb and Cr from 16 to 240 around 128. The samples are
// kept at sixteen times their value, so that blends keep some fraction until the final rounding.
std::array<std::array<uint32_t, 16>, 3> PaletteSamples() {
  std::array<std::array<uint32_t, 16>, 3> samples{};
  for (size_t i = 0; i < platform::kPalette.size(); ++i) {
    double r = platform::kPalette[i].r / 255.0;
    double g = platform::kPalette[i].g / 255.0;
    double b = platform::kPalette[i].b / 255.0;
    double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    double cb = (b - y) / 1.8556;
    double cr = (r - y) / 1.5748;
    samples[0][i] = static_cast<uint32_t>(std::lround((16 + 219 * y) * 16));
    samples[1][i] = static_cast<uint32_t>(std::lround((128 + 224 * cb) * 16));
    samples[2][i] = static_cast<uint32_t>(std::lround((128 + 224 * cr) * 16));
  }
  return samples;
}

}  // namespace

VideoSize VideoSizeFor(bool four_by_three, int height) {
  if (four_by_three) {
    if (height == 720) return {960, 720};
    if (height == 2160) return {2880, 2160};
    return {1440, 1080};
  }
  const int times = height == 1080 ? 3 : height == 2160 ? 6 : 2;
  return {ScreenPicture::kWidth * times, ScreenPicture::kHeight * times};
}

VideoPicture::VideoPicture(VideoSize size, Chroma chroma) : size_(size), chroma_(chroma) {
  // Output sample d covers [d * in / out, (d + 1) * in / out) of the picture axis; counted in
  // units of 1 / out pixel that is [d * in, (d + 1) * in), and pixel s is [s * out, (s + 1) * out).
  auto taps = [](int in, int out) {
    std::vector<Tap> taps(static_cast<size_t>(out));
    for (int d = 0; d < out; ++d) {
      int64_t from = int64_t{d} * in;
      int64_t to = from + in;
      int64_t first = from / out;
      int64_t edge = (first + 1) * out;
      Tap& tap = taps[static_cast<size_t>(d)];
      tap.first = static_cast<uint16_t>(first);
      tap.weight =
          to <= edge ? kUnit : static_cast<uint16_t>(((edge - from) * kUnit + in / 2) / in);
      // A share too small to show is no blend at all; the next pixel must exist for a blend.
      if (tap.weight == 0) {
        ++tap.first;
        tap.weight = kUnit;
      }
      if (tap.first + 1 >= in) tap.weight = kUnit;
    }
    return taps;
  };
  std::array<std::array<uint32_t, 16>, 3> samples = PaletteSamples();
  size_t offset = 0;
  for (size_t p = 0; p < planes_.size(); ++p) {
    Plane& plane = planes_[p];
    const int divisor = p == 0 || chroma == Chroma::Full ? 1 : 2;
    plane.width = size.width / divisor;
    plane.height = size.height / divisor;
    plane.offset = offset;
    plane.columns = taps(ScreenPicture::kWidth, plane.width);
    plane.rows = taps(ScreenPicture::kHeight, plane.height);
    plane.value = samples[p];
    offset += static_cast<size_t>(plane.width) * plane.height;
  }
  bytes_.resize(offset);
  upper_.resize(static_cast<size_t>(size.width));
  lower_.resize(static_cast<size_t>(size.width));
}

void VideoPicture::Draw(const ScreenPicture& picture) {
  Draw(picture, {0, 0, ScreenPicture::kWidth, ScreenPicture::kHeight});
}

void VideoPicture::Draw(const ScreenPicture& picture, const PixelRect& changed) {
  if (changed.empty()) return;
  for (const Plane& plane : planes_) {
    Span rows = Reached(plane.rows, changed.y, changed.y + changed.h);
    Span columns = Reached(plane.columns, changed.x, changed.x + changed.w);
    if (rows.first < rows.end && columns.first < columns.end) {
      DrawPlane(picture, plane, rows, columns);
    }
  }
}

VideoPicture::Span VideoPicture::Reached(const std::vector<Tap>& taps, int from, int to) {
  // A tap takes its first pixel and, when it blends, the next one; taps go up monotonically.
  auto last_pixel = [](const Tap& tap) { return tap.first + (tap.weight == kUnit ? 0 : 1); };
  Span span;
  const int count = static_cast<int>(taps.size());
  while (span.first < count && last_pixel(taps[static_cast<size_t>(span.first)]) < from) {
    ++span.first;
  }
  span.end = span.first;
  while (span.end < count && taps[static_cast<size_t>(span.end)].first < to) ++span.end;
  return span;
}

void VideoPicture::ScaleRow(const uint8_t* colours, const Plane& plane, Span columns,
                            uint32_t* out) const {
  for (int x = columns.first; x < columns.end; ++x) {
    const Tap& tap = plane.columns[static_cast<size_t>(x)];
    uint32_t value = plane.value[colours[tap.first]];
    if (tap.weight == kUnit) {
      out[x] = value * kUnit;
    } else {
      out[x] = value * tap.weight + plane.value[colours[tap.first + 1]] * (kUnit - tap.weight);
    }
  }
}

void VideoPicture::DrawPlane(const ScreenPicture& picture, const Plane& plane, Span rows,
                             Span columns) {
  // Scaled rows are made once per picture row and kept while the output rows use them.
  int upper_row = -1, lower_row = -1;
  const size_t width = static_cast<size_t>(columns.end - columns.first);
  uint8_t* out = bytes_.data() + plane.offset + static_cast<size_t>(rows.first) * plane.width;
  const uint8_t* previous = nullptr;
  const Tap* previous_tap = nullptr;
  for (int y = rows.first; y < rows.end; ++y, out += plane.width) {
    const Tap& tap = plane.rows[static_cast<size_t>(y)];
    if (previous_tap != nullptr && tap.weight == kUnit && previous_tap->weight == kUnit &&
        previous_tap->first == tap.first) {
      std::memcpy(out + columns.first, previous + columns.first, width);
      previous = out;
      continue;
    }
    if (upper_row != tap.first) {
      if (lower_row == tap.first) {
        std::swap(upper_, lower_);
        lower_row = -1;
      } else {
        ScaleRow(picture.Row(tap.first), plane, columns, upper_.data());
      }
      upper_row = tap.first;
    }
    if (tap.weight == kUnit) {
      // x 16 x 256 down to the sample, rounded.
      for (int x = columns.first; x < columns.end; ++x) {
        out[x] = static_cast<uint8_t>((upper_[x] + 2048) >> 12);
      }
    } else {
      if (lower_row != tap.first + 1) {
        ScaleRow(picture.Row(tap.first + 1), plane, columns, lower_.data());
        lower_row = tap.first + 1;
      }
      uint32_t w = tap.weight;
      for (int x = columns.first; x < columns.end; ++x) {
        uint32_t blend = upper_[x] * w + lower_[x] * (kUnit - w);
        out[x] = static_cast<uint8_t>((blend + (1u << 19)) >> 20);
      }
    }
    previous = out;
    previous_tap = &tap;
  }
}

}  // namespace vortelle::hosts
