#include "text/proportional_text.hpp"

namespace vortelle::text {

// FIXME: stubs until proportional text lands.
void DrawText(platform::Machine&, const runner::ScreenState&, const FontTable&, int16_t, int16_t,
              std::string_view, int16_t, double) {}
int16_t MeasureText(const runner::ScreenState&, const FontTable&, std::string_view) { return 0; }

}  // namespace vortelle::text
