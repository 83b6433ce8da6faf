#include "text/rom_text.hpp"

#include "platform/rom_font.hpp"

namespace vortelle::text {

namespace {

using platform::GraphicsRegister;
using platform::kAllBits;
using platform::kAllPlanes;
using platform::SequencerRegister;

constexpr int kColumns = platform::kScreenWidth / 8;

// One opaque character cell through write mode 2: each scan line is first filled with the
// background, then the glyph's bits are set to the foreground over the latched background.
void WriteCell(platform::VideoAdapter& video, uint32_t offset, const uint8_t* glyph, int height,
               uint8_t foreground, uint8_t background) {
  video.WriteGraphics(GraphicsRegister::Mode, platform::kWriteMode2);
  video.WriteSequencer(SequencerRegister::MapMask, kAllPlanes);
  for (int line = 0; line < height; ++line) {
    // Cells taller than the character set's glyphs get blank lines at the bottom.
    uint8_t bits = line < platform::kRomFontHeight ? glyph[line] : 0;
    video.WriteGraphics(GraphicsRegister::BitMask, kAllBits);
    video.Read(offset);
    video.Write(offset, background);
    video.WriteGraphics(GraphicsRegister::BitMask, bits);
    video.Read(offset);
    video.Write(offset, foreground);
    offset += platform::kBytesPerRow;
  }
}

}  // namespace

void PrintRomText(platform::Machine& machine, int16_t row, int16_t column, std::string_view text,
                  uint16_t colours) {
  platform::VideoAdapter& video = machine.video();
  const int height = machine.CharacterHeight();
  const int rows = platform::kScreenHeight / height;
  const uint8_t foreground = colours & 0x0F;
  const uint8_t background = (colours >> 8) & 0x0F;
  const auto& font = platform::RomFont8x14();

  int r = row;
  int c = column;
  for (char ch : text) {
    if (c > kColumns) {
      ++r;
      c = 1;
    }
    // Cells off the page are skipped, not written: a row above the first or below the last, or
    // a column left of the first, would otherwise land in another row or outside the page.
    if (r >= 1 && r <= rows && c >= 1) {
      uint32_t offset = platform::PageOffset(platform::kFrontPage) +
                        static_cast<uint32_t>(height * (r - 1) * platform::kBytesPerRow + c - 1);
      const uint8_t* glyph = font.data() + static_cast<uint8_t>(ch) * platform::kRomFontHeight;
      WriteCell(video, offset, glyph, height, foreground, background);
    }
    ++c;
  }

  video.WriteGraphics(GraphicsRegister::BitMask, kAllBits);
  video.WriteGraphics(GraphicsRegister::Mode, platform::kWriteMode0);
  video.WriteGraphics(GraphicsRegister::DataRotate, platform::kFunctionReplace);
  video.WriteGraphics(GraphicsRegister::ColourDontCare, kAllPlanes);
}

}  // namespace vortelle::text
