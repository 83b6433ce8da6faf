#pragma once

#include <array>
#include <cstdint>

namespace vortelle::platform {

inline constexpr int kRomFontHeight = 14;

// The adapter's 8 x 14 character set, as interrupt vector 43h addresses it in mode 10h: 256
// glyphs in code page 437 order, 14 bytes each, one byte a scan line from the top, bit 7 the
// leftmost pixel.
const std::array<uint8_t, 256 * kRomFontHeight>& RomFont8x14();

}  // namespace vortelle::platform
