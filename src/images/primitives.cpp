#include "images/primitives.hpp"

namespace vortelle::images {

// FIXME: stubs until the primitives land.
void FillBox(platform::VideoAdapter&, int16_t, int16_t, int16_t, int16_t, int16_t) {}
void PlotLine(platform::VideoAdapter&, int16_t, int16_t, int16_t, int16_t, int16_t) {}
void CopyWholePage(platform::VideoAdapter&) {}

}  // namespace vortelle::images
