#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine.hpp"
#include "show/screen_state.hpp"

namespace vortelle::text {

// One glyph of a stroke font: point bytes (x in bits 0-3, y in bits 4-7), paired into strokes,
// and the width.
struct GlyphEntry {
  std::string points;
  int16_t width = 0;
};

// 96 entries; entry c belongs to character code c + 31.
struct FontSlot {
  std::array<GlyphEntry, 96> glyphs;
};

struct FontTable {
  std::vector<FontSlot> slots;  // FontCount slots
};

// Reads base_name + ".GFN" into the current slot; fatal error on failure.
void LoadFont(platform::Machine& machine, const show::ScreenState& screen, FontTable& fonts,
              std::string_view base_name);
void SelectFont(show::ScreenState& screen, int16_t number);
void SetCharSpacing(show::ScreenState& screen, int16_t spacing);

// The glyph of a character code in the current slot: codes 31 to 126 have one, every other code
// (and a current slot the table does not hold) has none.
const GlyphEntry* FindGlyph(const show::ScreenState& screen, const FontTable& fonts, uint8_t code);

}  // namespace vortelle::text
