#include "platform/rom_font.hpp"

namespace vortelle::platform {

// FIXME: placeholder until the generated code page 437 table lands; every glyph is blank.
const std::array<uint8_t, 256 * kRomFontHeight>& RomFont8x14() {
  static const std::array<uint8_t, 256 * kRomFontHeight> kFont{};
  return kFont;
}

}  // namespace vortelle::platform
