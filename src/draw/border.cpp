#include "draw/border.hpp"

#include "gfx/line.hpp"

namespace vortelle::draw {

void DrawBorder(platform::VideoAdapter& video, int16_t colour) {
  // Four columns at each side and two rows at the top and bottom. The left columns start one row
  // lower each, so the frame leaves pixel (3, 2) as it was.
  struct Segment {
    int16_t x1, y1, x2, y2;
  };
  static constexpr Segment kFrame[] = {
      {0, 0, 0, 349},     {1, 1, 1, 349},     {2, 2, 2, 349},     {3, 3, 3, 349},
      {639, 0, 639, 349}, {638, 0, 638, 349}, {637, 0, 637, 349}, {636, 0, 636, 349},
      {0, 0, 639, 0},     {1, 1, 639, 1},     {1, 349, 639, 349}, {1, 348, 639, 348},
  };
  for (const Segment& s : kFrame) gfx::DrawLine(video, s.x1, s.y1, s.x2, s.y2, colour);
}

}  // namespace vortelle::draw
