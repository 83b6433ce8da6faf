#pragma once

#include <unistd.h>
#include <zlib.h>

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace vortelle::tools {

// The whole content of a gzip-compressed file (Debian ships its fonts so), or of a plain file,
// which zlib passes through as it is; nothing when it cannot be read or holds more than
// max_bytes.
inline std::optional<std::vector<uint8_t>> ReadGzip(gzFile file, size_t max_bytes);

inline std::optional<std::vector<uint8_t>> ReadGzip(
    const std::string& path, size_t max_bytes = std::numeric_limits<size_t>::max()) {
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) return std::nullopt;
  return ReadGzip(file, max_bytes);
}

// The same from an open file descriptor, which is closed in any case.
inline std::optional<std::vector<uint8_t>> ReadGzip(int fd, size_t max_bytes) {
  gzFile file = gzdopen(fd, "rb");
  if (file == nullptr) {
    close(fd);
    return std::nullopt;
  }
  return ReadGzip(file, max_bytes);
}

// Reads a gzip stream to its end and closes it.
inline std::optional<std::vector<uint8_t>> ReadGzip(gzFile file, size_t max_bytes) {
  std::vector<uint8_t> bytes;
  std::array<uint8_t, 65536> chunk{};
  int got = 0;
  while ((got = gzread(file, chunk.data(), static_cast<unsigned>(chunk.size()))) > 0) {
    if (static_cast<size_t>(got) > max_bytes - bytes.size()) {
      gzclose(file);
      return std::nullopt;
    }
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + got);
  }
  gzclose(file);
  if (got < 0) return std::nullopt;
  return bytes;
}

}  // namespace vortelle::tools
