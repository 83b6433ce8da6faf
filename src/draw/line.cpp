#include "draw/line.hpp"

namespace vortelle::draw {

// FIXME: stubs until the line primitive lands.
void DrawLine(platform::VideoAdapter&, int16_t, int16_t, int16_t, int16_t, int16_t) {}
void DrawBorder(platform::VideoAdapter&, int16_t) {}

}  // namespace vortelle::draw
