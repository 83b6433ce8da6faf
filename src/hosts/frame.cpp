/*
 * Turns emulated display state into 0xAARRGGBB host pixels: RenderPage expands the four plane
 * bytes of a graphics page through the palette, RenderConsole draws text cells from the ROM font,
 * and PointerArgb builds the arrow. kSpread is computed at compile time, the palette and pointer
 * tables once on first use in function-local statics.
 */
#include "hosts/frame.hpp"

#include <cstddef>
#include <string_view>

#include "platform/palette.hpp"
#include "platform/rom_font.hpp"

namespace vortelle::hosts {

namespace {

// spread[b] places bit 7 - i of b at bit 4i, so that OR-ing the spread bytes of the four planes,
// each shifted by its plane number, gives eight 4-bit colour numbers, leftmost pixel lowest.
constexpr std::array<uint32_t, 256> MakeSpread() {
  std::array<uint32_t, 256> spread{};
  for (uint32_t b = 0; b < 256; ++b) {
    uint32_t v = 0;
    for (int i = 0; i < 8; ++i) {
      // Bit 0x80 is the leftmost pixel: b = 0x81 sets nibbles 0 and 7, giving 0x10000001.
      if (b & (0x80u >> i)) v |= 1u << (4 * i);
    }
    spread[b] = v;
  }
  return spread;
}
constexpr std::array<uint32_t, 256> kSpread = MakeSpread();

// The arrow of the mouse driver: 'B' outline, 'W' body, '.' transparent.
constexpr std::array<std::string_view, kPointerHeight> kPointerRows = {{
    "B...........", "BB..........", "BWB.........", "BWWB........", "BWWWB.......",
    "BWWWWB......", "BWWWWWB.....", "BWWWWWWB....", "BWWWWWWWB...", "BWWWWWWWWB..",
    "BWWWWWWWWWB.", "BWWWWWWBBBBB", "BWWWBWWB....", "BWWBBWWB....", "BWB..BWWB...",
    "BB...BWWB...", "B.....BWWB..", "......BWWB..", ".......BB...",
}};

}  // namespace

const std::array<uint32_t, 16>& PaletteArgb() {
  static const std::array<uint32_t, 16> kArgb = [] {
    std::array<uint32_t, 16> argb{};
    for (size_t i = 0; i < argb.size(); ++i) {
      const platform::Rgb& c = platform::kPalette[i];
      argb[i] = 0xFF000000u | uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b;
    }
    return argb;
  }();
  return kArgb;
}

void RenderPage(const platform::VideoAdapter& video, uint32_t page, uint32_t* pixels, int pitch) {
  const std::array<uint32_t, 16>& argb = PaletteArgb();
  const uint32_t* memory = video.Memory() + platform::PageOffset(page);
  for (int y = 0; y < kFrameHeight; ++y) {
    // Each uint32_t cell holds one byte of each plane, plane 0 lowest, and covers eight pixels.
    const uint32_t* cells = memory + y * platform::kBytesPerRow;
    // Widening y before multiplying keeps the row offset in pointer-sized arithmetic.
    uint32_t* out = pixels + static_cast<std::ptrdiff_t>(y) * pitch;
    for (int column = 0; column < platform::kBytesPerRow; ++column) {
      uint32_t cell = cells[column];
      // Byte k supplies bit k of each colour: with all four bytes 0x80, the leftmost pixel takes
      // entry 15 and the other seven take entry 0.
      uint32_t nibbles = kSpread[cell & 0xFF] | kSpread[(cell >> 8) & 0xFF] << 1 |
                         kSpread[(cell >> 16) & 0xFF] << 2 | kSpread[cell >> 24] << 3;
      for (int i = 0; i < 8; ++i) out[i] = argb[(nibbles >> (4 * i)) & 0x0F];
      out += 8;
    }
  }
}

void RenderConsole(const platform::Console& console, uint32_t* pixels, int pitch) {
  const std::array<uint32_t, 16>& argb = PaletteArgb();
  const auto& font = platform::RomFont8x14();
  for (int row = 1; row <= platform::Console::kRows; ++row) {
    for (int column = 1; column <= platform::Console::kColumns; ++column) {
      const platform::Console::Cell& cell = console.At(row, column);
      // Low nibble picks the foreground from 16 colours, bits 4 to 6 the background from the first
      // 8, and bit 7 takes no part; attribute 0x1E gives 14 on 1.
      uint32_t fg = argb[cell.attribute & 0x0F];
      uint32_t bg = argb[(cell.attribute >> 4) & 0x07];
      // Glyphs lie consecutively by character code, one byte per scan line, leftmost pixel in bit
      // 7.
      const uint8_t* glyph = &font[static_cast<size_t>(cell.ch) * platform::kRomFontHeight];
      for (int line = 0; line < platform::kRomFontHeight; ++line) {
        // Console rows and columns count from 1, hence the minus one.
        uint32_t* out =
            pixels +
            static_cast<std::ptrdiff_t>((row - 1) * platform::kRomFontHeight + line) * pitch +
            (column - 1) * 8;
        for (int i = 0; i < 8; ++i) out[i] = (glyph[line] & (0x80 >> i)) ? fg : bg;
      }
    }
  }
}

const std::array<uint32_t, kPointerWidth * kPointerHeight>& PointerArgb() {
  static const std::array<uint32_t, kPointerWidth* kPointerHeight> kArgb = [] {
    std::array<uint32_t, kPointerWidth * kPointerHeight> argb{};
    for (int y = 0; y < kPointerHeight; ++y) {
      for (int x = 0; x < kPointerWidth; ++x) {
        char c = kPointerRows[y][x];
        // Any character other than 'B' or 'W' gives 0, fully transparent.
        argb[y * kPointerWidth + x] = c == 'B' ? 0xFF000000u : c == 'W' ? 0xFFFFFFFFu : 0u;
      }
    }
    return argb;
  }();
  return kArgb;
}

}  // namespace vortelle::hosts
