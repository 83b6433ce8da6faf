#include "draw/kaleidoscope.hpp"

namespace vortelle::draw {

// FIXME: stub until the kaleidoscope lands.
void DrawKaleidoscope(platform::Machine&, runner::ShowSettings&, int16_t) {}

}  // namespace vortelle::draw
