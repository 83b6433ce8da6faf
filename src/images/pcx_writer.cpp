#include "images/pcx_writer.hpp"

#include <algorithm>
#include <array>

#include "platform/palette.hpp"

namespace vortelle::images {

namespace {

constexpr size_t kHeaderBytes = 128;
constexpr int kPlanes = 4;
constexpr int kLongestRun = 63;
constexpr uint8_t kRunMarker = 0xC0;

void PutWord(std::vector<uint8_t>& out, size_t offset, int value) {
  out[offset] = static_cast<uint8_t>(value & 0xFF);
  out[offset + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

std::vector<uint8_t> Header(int width, int height, int bytes_per_line) {
  std::vector<uint8_t> header(kHeaderBytes, 0);
  header[0] = 0x0A;  // ZSoft
  header[1] = 5;     // version 3.0 and later
  header[2] = 1;     // run-length encoded
  header[3] = 1;     // bits per pixel in each plane
  PutWord(header, 4, 0);
  PutWord(header, 6, 0);
  PutWord(header, 8, width - 1);
  PutWord(header, 10, height - 1);
  PutWord(header, 12, width);
  PutWord(header, 14, height);
  for (size_t i = 0; i < platform::kPalette.size(); ++i) {
    header[16 + 3 * i] = platform::kPalette[i].r;
    header[17 + 3 * i] = platform::kPalette[i].g;
    header[18 + 3 * i] = platform::kPalette[i].b;
  }
  header[65] = kPlanes;
  PutWord(header, 66, bytes_per_line);
  PutWord(header, 68, 1);  // a colour palette
  return header;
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
    for (auto& line : lines) std::fill(line.begin(), line.end(), 0);
    const uint8_t* row = picture.colours.data() + static_cast<size_t>(y) * picture.width;
    for (int x = 0; x < picture.width; ++x) {
      const auto bit = static_cast<uint8_t>(0x80u >> (x & 7));
      for (int plane = 0; plane < kPlanes; ++plane) {
        if (row[x] & (1 << plane))
          lines[static_cast<size_t>(plane)][static_cast<size_t>(x / 8)] |= bit;
      }
    }
    for (const auto& line : lines) EncodeLine(line, out);
  }
  return out;
}

}  // namespace vortelle::images
