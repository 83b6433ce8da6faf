#pragma once

// A picture's size as its file states it before the picture data, read without decoding
// anything: a picture that claims more pixels than the tool takes is refused before a decoder
// allocates room for them (a few hundred bytes of JPEG or GIF can claim gigabytes).

#include <cstdint>
#include <span>

#include "platform/result.hpp"

namespace vortelle::tools {

enum class PictureFormat { Png, Jpeg, Gif, Bmp, WebP, Pcx, Pnm };

struct PictureHeader {
  PictureFormat format = PictureFormat::Png;
  uint64_t width = 0;
  uint64_t height = 0;
};

// The format, told by the file's first bytes, and the largest size the file states: for a GIF,
// the larger of its screen and its first picture in each direction. Fails for a file of another
// format, and for one whose size cannot be read before its picture data.
platform::Result<PictureHeader> ReadPictureHeader(std::span<const uint8_t> bytes);

// "JPEG", "GIF", ...
const char* FormatName(PictureFormat format);

}  // namespace vortelle::tools
