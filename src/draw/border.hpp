#pragma once

#include <cstdint>

#include "platform/video_adapter.hpp"

namespace vortelle::draw {

// BORDER: twelve lines framing the screen.
void DrawBorder(platform::VideoAdapter& video, int16_t colour);

}  // namespace vortelle::draw
