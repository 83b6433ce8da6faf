#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "images/pcx_header.hpp"
#include "images/pcx_writer.hpp"
#include "platform/video_adapter.hpp"
#include "support/temp_directory.hpp"

namespace vortelle::testing {

// A full-screen picture in which neighbouring pixels differ and every colour and every plane
// byte value turns up, so a misplaced byte or plane shows.
inline images::ColourPicture PatternPicture(int width = platform::kScreenWidth,
                                            int height = platform::kScreenHeight, int seed = 1) {
  images::ColourPicture picture{width, height, {}};
  picture.colours.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      picture.colours[static_cast<size_t>(y) * width + x] =
          static_cast<uint8_t>((x * 7 + y * 3 + (x / 8) * seed + (x * y) / 13) % 16);
    }
  }
  return picture;
}

inline std::vector<uint8_t> PatternPcx(int width = platform::kScreenWidth,
                                       int height = platform::kScreenHeight, int seed = 1) {
  return images::EncodePcx(PatternPicture(width, height, seed)).value();
}

// A PCX file with the header fields the decoder reads, followed by `data` as it stands.
struct RawHeader {
  uint8_t encoding = 1;
  uint16_t x_min = 0, y_min = 0, y_max = 0;
  uint8_t planes = 4;
  uint16_t bytes_per_line = 80;
};

inline std::vector<uint8_t> RawPcx(const RawHeader& h, std::span<const uint8_t> data) {
  images::PcxHeader header;
  header.manufacturer = images::kPcxManufacturer;
  header.version = images::kPcxVersionWithPalette;
  header.encoding = h.encoding;
  header.bits_per_pixel = 1;
  header.x_min = h.x_min;
  header.y_min = h.y_min;
  header.y_max = h.y_max;
  header.planes = h.planes;
  header.bytes_per_line = h.bytes_per_line;
  const auto bytes = images::PcxHeaderBytes(header);
  std::vector<uint8_t> file(bytes.begin(), bytes.end());
  file.insert(file.end(), data.begin(), data.end());
  return file;
}

inline void WriteFile(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

}  // namespace vortelle::testing
