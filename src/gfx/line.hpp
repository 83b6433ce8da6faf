#pragma once

#include <cstdint>

#include "platform/video_adapter.hpp"

namespace vortelle::gfx {

// The show's own line through set/reset on the front page. colour: low byte the colour number,
// high byte the data rotate / function register (0 replace, 08h AND, 10h OR, 18h XOR).
void DrawLine(platform::VideoAdapter& video, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
              int16_t colour);

}  // namespace vortelle::gfx
