/*
 * Turns a picture of colour numbers into the bytes of a 16-colour four-plane PCX file. EncodePcx
 * checks the picture, then Header builds the 128-byte header with the display's palette. Each row
 * is then split into four bit-plane lines, which EncodeLine run-length encodes onto the end of the
 * same output vector, plane 0 first.
 */
#include "images/pcx_writer.hpp"

#include <algorithm>
#include <array>

#include "images/pcx_header.hpp"
#include "platform/palette.hpp"

namespace vortelle::images {

namespace {

constexpr int kPlanes = 4;
// A run count must fit in the low six bits of its marker byte, so C0h | 63 gives FFh, the largest
// marker.
constexpr int kLongestRun = 63;
constexpr uint8_t kRunMarker = 0xC0;

std::vector<uint8_t> Header(int width, int height, int bytes_per_line) {
  PcxHeader header;
  header.manufacturer = kPcxManufacturer;
  header.version = kPcxVersionWithPalette;
  header.encoding = kPcxRunLengthEncoded;
  header.bits_per_pixel = 1;
  // The picture starts at 0,0, so a 640-pixel width gives x_max 639.
  header.x_max = static_cast<uint16_t>(width - 1);
  header.y_max = static_cast<uint16_t>(height - 1);
  // The resolution fields carry the picture's size in pixels.
  header.horizontal_dpi = static_cast<uint16_t>(width);
  header.vertical_dpi = static_cast<uint16_t>(height);
  static_assert(3 * platform::kPalette.size() == std::tuple_size_v<decltype(header.palette)>);
  for (size_t i = 0; i < platform::kPalette.size(); ++i) {
    header.palette[3 * i] = platform::kPalette[i].r;
    header.palette[3 * i + 1] = platform::kPalette[i].g;
    header.palette[3 * i + 2] = platform::kPalette[i].b;
  }
  header.planes = kPlanes;
  header.bytes_per_line = static_cast<uint16_t>(bytes_per_line);
  header.palette_info = kPcxColourPalette;
  const auto bytes = PcxHeaderBytes(header);
  return {bytes.begin(), bytes.end()};
}

void EncodeLine(std::span<const uint8_t> line, std::vector<uint8_t>& out) {
  size_t i = 0;
  while (i < line.size()) {
    uint8_t value = line[i];
    size_t run = 1;
    while (i + run < line.size() && line[i + run] == value && run < kLongestRun) ++run;
    // A single byte below C0h stands for itself; everything else needs the run form.
    if (run > 1 || value >= kRunMarker) out.push_back(static_cast<uint8_t>(kRunMarker | run));
    out.push_back(value);
    i += run;
  }
}

}  // namespace

platform::Result<std::vector<uint8_t>> EncodePcx(const ColourPicture& picture) {
  auto fail = [](const char* why) { return platform::Error{why}; };
  if (picture.width < 1 || picture.width > kLargestPcxWidth || picture.height < 1 ||
      picture.height > kLargestPcxHeight) {
    return fail("the picture must be 1 to 640 pixels wide and 1 to 350 pixels high");
  }
  // This is checked before rows are indexed, so every row pointer below stays inside the colours
  // vector. The product is taken in size_t.
  if (picture.colours.size() != static_cast<size_t>(picture.width) * picture.height) {
    return fail("the picture's colour count does not match its size");
  }
  if (std::any_of(picture.colours.begin(), picture.colours.end(),
                  [](uint8_t c) { return c > 15; })) {
    return fail("the picture holds a colour number above 15");
  }

  // Plane lines have an even number of bytes; pixels past the picture's width are colour 0.
  const int bytes_per_line = ((picture.width + 15) / 16) * 2;
  std::vector<uint8_t> out = Header(picture.width, picture.height, bytes_per_line);
  std::array<std::vector<uint8_t>, kPlanes> lines;
  for (auto& line : lines) line.resize(static_cast<size_t>(bytes_per_line));
  for (int y = 0; y < picture.height; ++y) {
    // The lines are cleared each row so that bits set for the previous row do not carry over.
    for (auto& line : lines) std::fill(line.begin(), line.end(), 0);
    const uint8_t* row = picture.colours.data() + static_cast<size_t>(y) * picture.width;
    for (int x = 0; x < picture.width; ++x) {
      // Bit 7 is the leftmost pixel of each byte, so x = 10 lands in byte 1 under mask 20h.
      const auto bit = static_cast<uint8_t>(0x80u >> (x & 7));
      for (int plane = 0; plane < kPlanes; ++plane) {
        // Bit n of the colour number sets the pixel in plane n, so colour 5 lights planes 0 and 2.
        if (row[x] & (1 << plane))
          lines[static_cast<size_t>(plane)][static_cast<size_t>(x / 8)] |= bit;
      }
    }
    for (const auto& line : lines) EncodeLine(line, out);
  }
  return out;
}

}  // namespace vortelle::images
