#include "lib/picture_header.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace vortelle::tools {

namespace {

using platform::Error;
using platform::Result;
using Bytes = std::span<const uint8_t>;

// Reads of little- and big-endian numbers; nothing past the end of the bytes.
std::optional<uint32_t> Le16(Bytes b, size_t at) {
  if (at + 2 > b.size()) return std::nullopt;
  return static_cast<uint32_t>(b[at] | b[at + 1] << 8);
}
std::optional<uint32_t> Le24(Bytes b, size_t at) {
  if (at + 3 > b.size()) return std::nullopt;
  return static_cast<uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16);
}
std::optional<uint32_t> Le32(Bytes b, size_t at) {
  if (at + 4 > b.size()) return std::nullopt;
  return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
         static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
std::optional<uint32_t> Be16(Bytes b, size_t at) {
  if (at + 2 > b.size()) return std::nullopt;
  return static_cast<uint32_t>(b[at] << 8 | b[at + 1]);
}
std::optional<uint32_t> Be32(Bytes b, size_t at) {
  if (at + 4 > b.size()) return std::nullopt;
  return static_cast<uint32_t>(b[at]) << 24 | static_cast<uint32_t>(b[at + 1]) << 16 |
         static_cast<uint32_t>(b[at + 2]) << 8 | static_cast<uint32_t>(b[at + 3]);
}

bool StartsWith(Bytes b, std::string_view magic) {
  return b.size() >= magic.size() &&
         std::equal(magic.begin(), magic.end(), b.begin(),
                    [](char m, uint8_t c) { return static_cast<uint8_t>(m) == c; });
}

Error NoSize(PictureFormat format) {
  return Error{std::string("a ") + FormatName(format) +
               " file whose size cannot be read before its picture data"};
}

Result<PictureHeader> Sized(PictureFormat format, std::optional<uint32_t> width,
                            std::optional<uint32_t> height) {
  if (!width || !height) return NoSize(format);
  return PictureHeader{format, *width, *height};
}

// The size in the first start-of-frame segment; segments before it are stepped over by their
// lengths. Any start of frame counts (baseline, progressive, lossless, arithmetic).
Result<PictureHeader> JpegSize(Bytes b) {
  size_t at = 2;
  while (at + 4 <= b.size()) {
    if (b[at] != 0xFF) return NoSize(PictureFormat::Jpeg);
    const uint8_t marker = b[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    const bool no_length = marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8);
    if (no_length) {
      at += 2;
      continue;
    }
    const bool frame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      const auto height = Be16(b, at + 5);
      const auto width = Be16(b, at + 7);
      // A height of 0 is given later in the data, after the decoder has begun.
      if (height == 0u) return NoSize(PictureFormat::Jpeg);
      return Sized(PictureFormat::Jpeg, width, height);
    }
    if (marker == 0xDA || marker == 0xD9) break;  // picture data, or the end, before a frame
    const auto length = Be16(b, at + 2);
    if (!length || *length < 2) break;
    at += 2 + *length;
  }
  return NoSize(PictureFormat::Jpeg);
}

// The logical screen and the first picture in it, past the colour table and any extensions.
Result<PictureHeader> GifSize(Bytes b) {
  const auto screen_width = Le16(b, 6);
  const auto screen_height = Le16(b, 8);
  if (!screen_width || !screen_height || b.size() < 13) return NoSize(PictureFormat::Gif);
  size_t at = 13;
  if (b[10] & 0x80) at += 3u << ((b[10] & 7) + 1);
  while (at < b.size()) {
    if (b[at] == 0x21) {  // extension: label, then sub-blocks up to an empty one
      at += 2;
      while (at < b.size() && b[at] != 0) at += 1 + b[at];
      ++at;
      continue;
    }
    if (b[at] != 0x2C) break;
    const auto left = Le16(b, at + 1);
    const auto top = Le16(b, at + 3);
    const auto width = Le16(b, at + 5);
    const auto height = Le16(b, at + 7);
    if (!left || !top || !width || !height) break;
    return PictureHeader{PictureFormat::Gif, std::max<uint64_t>(*screen_width, *left + *width),
                         std::max<uint64_t>(*screen_height, *top + *height)};
  }
  return NoSize(PictureFormat::Gif);
}

Result<PictureHeader> BmpSize(Bytes b) {
  const auto info_size = Le32(b, 14);
  if (!info_size) return NoSize(PictureFormat::Bmp);
  if (*info_size == 12) return Sized(PictureFormat::Bmp, Le16(b, 18), Le16(b, 20));
  const auto width = Le32(b, 18);
  const auto height = Le32(b, 22);
  if (!width || !height) return NoSize(PictureFormat::Bmp);
  // Both are signed; a negative height means the rows run top to bottom.
  auto magnitude = [](uint32_t v) {
    return static_cast<uint32_t>(std::abs(static_cast<int64_t>(static_cast<int32_t>(v))));
  };
  return PictureHeader{PictureFormat::Bmp, magnitude(*width), magnitude(*height)};
}

// The first chunk: a lossy frame, a lossless one, or the extended header with the canvas size.
Result<PictureHeader> WebPSize(Bytes b) {
  if (StartsWith(b.subspan(std::min<size_t>(12, b.size())), "VP8X")) {
    const auto width = Le24(b, 24);
    const auto height = Le24(b, 27);
    if (!width || !height) return NoSize(PictureFormat::WebP);
    return PictureHeader{PictureFormat::WebP, *width + 1ull, *height + 1ull};
  }
  if (StartsWith(b.subspan(std::min<size_t>(12, b.size())), "VP8L")) {
    const auto bits = Le32(b, 21);
    if (b.size() < 21 || b[20] != 0x2F || !bits) return NoSize(PictureFormat::WebP);
    return PictureHeader{PictureFormat::WebP, (*bits & 0x3FFF) + 1ull,
                         ((*bits >> 14) & 0x3FFF) + 1ull};
  }
  if (StartsWith(b.subspan(std::min<size_t>(12, b.size())), "VP8 ")) {
    const auto width = Le16(b, 26);
    const auto height = Le16(b, 28);
    if (b.size() < 26 || b[23] != 0x9D || b[24] != 0x01 || b[25] != 0x2A || !width || !height) {
      return NoSize(PictureFormat::WebP);
    }
    return PictureHeader{PictureFormat::WebP, *width & 0x3FFFu, *height & 0x3FFFu};
  }
  return NoSize(PictureFormat::WebP);
}

Result<PictureHeader> PcxSize(Bytes b) {
  const auto x_min = Le16(b, 4);
  const auto y_min = Le16(b, 6);
  const auto x_max = Le16(b, 8);
  const auto y_max = Le16(b, 10);
  if (!x_min || !y_min || !x_max || !y_max) return NoSize(PictureFormat::Pcx);
  // Sizes as 16-bit numbers, as decoders take them.
  return PictureHeader{PictureFormat::Pcx, (*x_max - *x_min + 1) & 0xFFFFu,
                       (*y_max - *y_min + 1) & 0xFFFFu};
}

// "P1" to "P6", then the width and the height in decimal, with comments from # to the line's end.
Result<PictureHeader> PnmSize(Bytes b) {
  size_t at = 2;
  std::array<uint64_t, 2> numbers{};
  for (uint64_t& number : numbers) {
    for (;;) {
      if (at >= b.size()) return NoSize(PictureFormat::Pnm);
      if (b[at] == '#') {
        while (at < b.size() && b[at] != '\n') ++at;
      } else if (std::isspace(b[at])) {
        ++at;
      } else {
        break;
      }
    }
    if (!std::isdigit(b[at])) return NoSize(PictureFormat::Pnm);
    for (; at < b.size() && std::isdigit(b[at]); ++at) {
      number = number * 10 + (b[at] - '0');
      if (number > 0xFFFFFFFFu) return NoSize(PictureFormat::Pnm);
    }
  }
  return PictureHeader{PictureFormat::Pnm, numbers[0], numbers[1]};
}

}  // namespace

const char* FormatName(PictureFormat format) {
  switch (format) {
    case PictureFormat::Png:
      return "PNG";
    case PictureFormat::Jpeg:
      return "JPEG";
    case PictureFormat::Gif:
      return "GIF";
    case PictureFormat::Bmp:
      return "BMP";
    case PictureFormat::WebP:
      return "WebP";
    case PictureFormat::Pcx:
      return "PCX";
    case PictureFormat::Pnm:
      return "PNM";
  }
  return "";
}

Result<PictureHeader> ReadPictureHeader(Bytes b) {
  if (StartsWith(b, "\x89PNG\r\n\x1a\n")) {
    return Sized(PictureFormat::Png, Be32(b, 16), Be32(b, 20));
  }
  if (b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return JpegSize(b);
  if (StartsWith(b, "GIF87a") || StartsWith(b, "GIF89a")) return GifSize(b);
  if (StartsWith(b, "BM")) return BmpSize(b);
  if (StartsWith(b, "RIFF") && b.size() >= 12 && StartsWith(b.subspan(8), "WEBP")) {
    return WebPSize(b);
  }
  // The manufacturer byte, a version of 0 to 5 and run-length encoding.
  if (b.size() >= 128 && b[0] == 0x0A && b[1] <= 5 && b[2] == 1) return PcxSize(b);
  if (b.size() >= 3 && b[0] == 'P' && b[1] >= '1' && b[1] <= '6' && std::isspace(b[2])) {
    return PnmSize(b);
  }
  return Error{"not a picture in a format this tool reads (PNG, JPEG, GIF, BMP, WebP, PCX or PNM)"};
}

}  // namespace vortelle::tools
