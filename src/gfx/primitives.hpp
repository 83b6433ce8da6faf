#pragma once

#include <cstdint>

#include "platform/video_adapter.hpp"

namespace vortelle::gfx {

// The drawing primitives on the front page. Colours: only the low 8 bits count, taken unsigned;
// 16 to 255 draw in colour 15. All leave the map mask enabling all four planes and write mode 0.

// Every on-screen pixel between the two corners (both included, any order) takes the colour.
void FillBox(platform::VideoAdapter& video, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
             int16_t colour);
// A one-pixel line, both end points included, cut at the screen edges.
void PlotLine(platform::VideoAdapter& video, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
              int16_t colour);
// The back page onto the front page, all four planes, in one go.
void CopyWholePage(platform::VideoAdapter& video);

}  // namespace vortelle::gfx
