#pragma once

#include <filesystem>
#include <optional>

#include "lib/stroke_font.hpp"
#include "platform/result.hpp"

namespace vortelle::tools {

// The largest font file read, after decompression; no font of 95 characters comes near it.
inline constexpr size_t kLargestFontFile = 256u << 20;
// A scalable font is drawn at this many pixels to the em unless told otherwise: the size of the
// player's default font.
inline constexpr int kDefaultPixelSize = 12;

// The 640 x 350 screen fills a 4:3 monitor, so its pixels are 480 / 350 times as tall as wide.
inline constexpr double kTallPixel = 480.0 / 350.0;

struct FontSourceOptions {
  std::optional<int> pixel_size;  // a scalable font's rows to the em, or a bitmap font's size
  int first = kFirstGfnCode;
  int last = kLastGfnCode;
  // A scalable font drawn for the 4:3 screen: its em as many columns wide as kTallPixel times its
  // rows, so that its letters have their shape on the monitor; else for square pixels.
  bool four_by_three = false;
};

// Reads the glyphs of codes first to last from a font file with FreeType: a bitmap font (BDF or
// PCF, the X11 fonts Debian ships) or a scalable one (TrueType, OpenType), gzip-compressed or
// not. A scalable font is drawn in black and white at the pixel size with its hinting (its em
// kTallPixel times as wide when four_by_three); a bitmap
// font gives its own bitmaps at the size asked for, or at its only size. Characters are looked up
// in the font's Unicode map, or in its only map when it has no Unicode one. Fails when the file
// is no font or the size is not there.
platform::Result<BitmapFont> ReadFontSource(const std::filesystem::path& path,
                                            const FontSourceOptions& options);

}  // namespace vortelle::tools
