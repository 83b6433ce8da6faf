#include "text/gfn_font.hpp"

namespace vortelle::text {

// FIXME: stubs until the fonts land.
void LoadFont(platform::Machine&, const runner::ScreenState&, FontTable&, std::string_view) {}
void SelectFont(runner::ScreenState& screen, int16_t number) {
  if (number >= 1 && number <= screen[runner::ScreenWord::FontCount]) {
    screen[runner::ScreenWord::CurrentFont] = static_cast<int16_t>(number - 1);
  }
}
void SetCharSpacing(runner::ScreenState& screen, int16_t spacing) {
  screen[runner::ScreenWord::CharSpacing] = spacing;
}

}  // namespace vortelle::text
