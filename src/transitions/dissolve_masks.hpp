#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vortelle::transitions {

// The ten masks of the tile dissolves. Each is 16 mask rows of 20 bytes (a 160-pixel tile row,
// bit 7 leftmost); mask row j covers tile rows 2j and 2j + 1. The masks are disjoint and
// together set every bit; each sets 256 bits in aligned pairs, so it selects 128 of the tile's
// 1280 cells of 2 x 2 pixels, scattered, with some cells in every mask row.
inline constexpr int kDissolveMaskCount = 10;
inline constexpr int kMaskRows = 16;
inline constexpr int kMaskRowBytes = 20;
inline constexpr int kMaskBytes = kMaskRows * kMaskRowBytes;

// Mask 1 to 10, one after the other (tools/make_dissolve_masks.cpp writes this table).
extern const std::array<uint8_t, kDissolveMaskCount * kMaskBytes> DissolveMasks;

// Byte `u` of mask row `row` of mask `mask` (1 to 10).
inline uint8_t MaskByte(int mask, int row, int u) {
  return DissolveMasks[static_cast<size_t>((mask - 1) * kMaskBytes + row * kMaskRowBytes + u)];
}

}  // namespace vortelle::transitions
