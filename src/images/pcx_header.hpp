#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace vortelle::images {

// The 128-byte header at the start of a PCX file, field by field in the file's order. The struct
// mirrors the file's layout, but the bytes are never copied into it: ReadPcxHeader and
// PcxHeaderBytes move each field with explicit little-endian reads and writes at its offset.
struct PcxHeader {
  uint8_t manufacturer = 0;    // 0Ah for ZSoft
  uint8_t version = 0;         // 5: version 3.0 and later, palette in the header
  uint8_t encoding = 0;        // 1: run-length encoded
  uint8_t bits_per_pixel = 0;  // in each plane
  uint16_t x_min = 0;
  uint16_t y_min = 0;
  uint16_t x_max = 0;
  uint16_t y_max = 0;
  uint16_t horizontal_dpi = 0;
  uint16_t vertical_dpi = 0;
  std::array<uint8_t, 48> palette{};  // 16 colours of red, green and blue bytes
  uint8_t reserved = 0;
  uint8_t planes = 0;
  uint16_t bytes_per_line = 0;  // in one plane line
  uint16_t palette_info = 0;    // 1: colour
  uint16_t screen_width = 0;
  uint16_t screen_height = 0;
  std::array<uint8_t, 54> filler{};

  bool operator==(const PcxHeader&) const = default;
};

inline constexpr size_t kPcxHeaderBytes = 128;
static_assert(sizeof(PcxHeader) == kPcxHeaderBytes);
static_assert(offsetof(PcxHeader, encoding) == 2);
static_assert(offsetof(PcxHeader, x_min) == 4);
static_assert(offsetof(PcxHeader, y_max) == 10);
static_assert(offsetof(PcxHeader, palette) == 16);
static_assert(offsetof(PcxHeader, planes) == 65);
static_assert(offsetof(PcxHeader, bytes_per_line) == 66);
static_assert(offsetof(PcxHeader, filler) == 74);

inline constexpr uint8_t kPcxManufacturer = 0x0A;
inline constexpr uint8_t kPcxVersionWithPalette = 5;
inline constexpr uint8_t kPcxRunLengthEncoded = 1;
inline constexpr uint16_t kPcxColourPalette = 1;

// The header at the start of `file`. Bytes beyond the end of a short file read as zero, as a
// zero-filled buffer would give them.
PcxHeader ReadPcxHeader(std::span<const uint8_t> file);

// The header as the file holds it.
std::array<uint8_t, kPcxHeaderBytes> PcxHeaderBytes(const PcxHeader& header);

}  // namespace vortelle::images
