#include "gfx/line.hpp"

#include <algorithm>
#include <cstdlib>

#include "gfx/masked_pixels.hpp"

namespace vortelle::gfx {

namespace {

using platform::GraphicsRegister;
using platform::VideoAdapter;

// Bresenham's rule from the first end point towards the second. A tie between the axes makes x
// the major axis; the decision value starts at 2 x minor - major, so where it is exactly 0 the
// two directions of a line may choose different pixels.
void WalkLine(PixelRun& run, int x1, int y1, int x2, int y2) {
  int dx = x2 - x1;
  int dy = y2 - y1;
  int xstep = dx > 0 ? 1 : -1;
  int ystep = dy > 0 ? 1 : -1;
  int adx = std::abs(dx);
  int ady = std::abs(dy);
  bool x_major = adx >= ady;
  int major = x_major ? adx : ady;
  int minor = x_major ? ady : adx;
  int d = 2 * minor - major;
  int x = x1;
  int y = y1;
  run.Plot(x, y);
  for (int i = 0; i < major; ++i) {
    if (d >= 0) {
      if (x_major) {
        y += ystep;
      } else {
        x += xstep;
      }
      d += 2 * minor - 2 * major;
    } else {
      d += 2 * minor;
    }
    if (x_major) {
      x += xstep;
    } else {
      y += ystep;
    }
    run.Plot(x, y);
  }
}

}  // namespace

void DrawLine(VideoAdapter& video, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour) {
  auto word = static_cast<uint16_t>(colour);
  video.WriteGraphics(GraphicsRegister::Mode, platform::kWriteMode0);
  video.WriteGraphics(GraphicsRegister::SetReset, static_cast<uint8_t>(word & 0xFF));
  video.WriteGraphics(GraphicsRegister::DataRotate, static_cast<uint8_t>(word >> 8));
  video.WriteGraphics(GraphicsRegister::EnableSetReset, platform::kAllPlanes);

  if (y1 == y2) {
    WriteRowSpan(video, y1, std::min(x1, x2), std::max(x1, x2));
  } else {
    // A vertical line is the walk with no minor steps: one pixel a row from y1 towards y2.
    PixelRun run(video);
    WalkLine(run, x1, y1, x2, y2);
    run.Flush();
  }

  video.WriteGraphics(GraphicsRegister::EnableSetReset, platform::kNoPlanes);
  video.WriteGraphics(GraphicsRegister::DataRotate, platform::kFunctionReplace);
  video.WriteGraphics(GraphicsRegister::BitMask, platform::kAllBits);
}

}  // namespace vortelle::gfx
