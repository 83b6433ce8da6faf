#include "draw/line.hpp"

#include <algorithm>
#include <cstdlib>

namespace vortelle::draw {

namespace {

using platform::GraphicsRegister;
using platform::kBytesPerRow;
using platform::kScreenHeight;
using platform::kScreenWidth;
using platform::VideoAdapter;

bool OnScreen(int x, int y) { return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight; }

uint32_t FrontOffset(int x, int y) {
  return platform::PageOffset(platform::kFrontPage) +
         static_cast<uint32_t>(y * kBytesPerRow + x / 8);
}

// One read and one write change the pixels of a byte that the bit mask selects: the read loads
// the latches, so the other pixels keep their colours, and the function combines the set/reset
// colour with what was there. With set/reset on every plane the byte written does not matter.
void WriteMasked(VideoAdapter& video, uint32_t offset, uint8_t mask) {
  video.WriteGraphics(GraphicsRegister::BitMask, mask);
  video.Read(offset);
  video.Write(offset, 0xFF);
}

// Gathers the consecutive pixels of a line that fall into one byte of one row, so they cost a
// single read and write. Pixels off the screen are dropped, so nothing lands outside the front
// page whatever the caller passes. The owner calls Flush() after the last pixel.
class PixelRun {
 public:
  explicit PixelRun(VideoAdapter& video) : video_(video) {}

  void Plot(int x, int y) {
    if (!OnScreen(x, y)) return;
    uint32_t offset = FrontOffset(x, y);
    if (mask_ != 0 && offset != offset_) Flush();
    offset_ = offset;
    mask_ = static_cast<uint8_t>(mask_ | (0x80u >> (x & 7)));
  }
  void Flush() {
    if (mask_ != 0) WriteMasked(video_, offset_, mask_);
    mask_ = 0;
  }

 private:
  VideoAdapter& video_;
  uint32_t offset_ = 0;
  uint8_t mask_ = 0;
};

// A row from left to right, eight pixels a write in its middle.
void DrawRow(VideoAdapter& video, int left, int right, int y) {
  if (y < 0 || y >= kScreenHeight) return;
  left = std::max(left, 0);
  right = std::min(right, kScreenWidth - 1);
  if (left > right) return;
  int first_byte = left / 8;
  int last_byte = right / 8;
  auto left_mask = static_cast<uint8_t>(0xFFu >> (left & 7));
  auto right_mask = static_cast<uint8_t>(0xFF00u >> ((right & 7) + 1));
  uint32_t row = FrontOffset(0, y);
  if (first_byte == last_byte) {
    WriteMasked(video, row + first_byte, left_mask & right_mask);
    return;
  }
  WriteMasked(video, row + first_byte, left_mask);
  if (last_byte - first_byte > 1) {
    // The inner bytes are still read: under AND, OR and XOR the latches take part.
    video.WriteGraphics(GraphicsRegister::BitMask, 0xFF);
    for (int b = first_byte + 1; b < last_byte; ++b) {
      video.Read(row + b);
      video.Write(row + b, 0xFF);
    }
  }
  WriteMasked(video, row + last_byte, right_mask);
}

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
  video.WriteGraphics(GraphicsRegister::Mode, 0x00);
  video.WriteGraphics(GraphicsRegister::SetReset, static_cast<uint8_t>(word & 0xFF));
  video.WriteGraphics(GraphicsRegister::DataRotate, static_cast<uint8_t>(word >> 8));
  video.WriteGraphics(GraphicsRegister::EnableSetReset, 0x0F);

  if (y1 == y2) {
    DrawRow(video, std::min(x1, x2), std::max(x1, x2), y1);
  } else {
    // A vertical line is the walk with no minor steps: one pixel a row from y1 towards y2.
    PixelRun run(video);
    WalkLine(run, x1, y1, x2, y2);
    run.Flush();
  }

  video.WriteGraphics(GraphicsRegister::EnableSetReset, 0x00);
  video.WriteGraphics(GraphicsRegister::DataRotate, 0x00);
  video.WriteGraphics(GraphicsRegister::BitMask, 0xFF);
}

void DrawBorder(VideoAdapter& video, int16_t colour) {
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
  for (const Segment& s : kFrame) DrawLine(video, s.x1, s.y1, s.x2, s.y2, colour);
}

}  // namespace vortelle::draw
