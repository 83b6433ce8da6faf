#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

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
  std::vector<uint8_t> file(128 + data.size(), 0);
  auto word = [&file](size_t at, uint16_t v) {
    file[at] = static_cast<uint8_t>(v & 0xFF);
    file[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  file[0] = 0x0A;
  file[1] = 5;
  file[2] = h.encoding;
  file[3] = 1;
  word(4, h.x_min);
  word(6, h.y_min);
  word(10, h.y_max);
  file[65] = h.planes;
  word(66, h.bytes_per_line);
  std::copy(data.begin(), data.end(), file.begin() + 128);
  return file;
}

inline void WriteFile(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

}  // namespace vortelle::testing
