#include "gfx/primitives.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "gfx/masked_pixels.hpp"

namespace vortelle::gfx {

namespace {

using gfx::PixelRun;
using gfx::WriteRowSpan;
using platform::GraphicsRegister;
using platform::kAllBits;
using platform::kAllPlanes;
using platform::kFunctionReplace;
using platform::kNoPlanes;
using platform::kScreenHeight;
using platform::kScreenWidth;
using platform::kWriteMode0;
using platform::kWriteMode1;
using platform::SequencerRegister;
using platform::VideoAdapter;

constexpr int kMaxX = kScreenWidth - 1;
constexpr int kMaxY = kScreenHeight - 1;

// Only the low byte of a colour argument counts; values past the palette draw in white.
uint8_t ColourNumber(int16_t colour) {
  auto low = static_cast<uint8_t>(colour & 0xFF);
  return low > 15 ? 15 : low;
}

// Set/reset drawing: every plane takes the colour from the set/reset register, so the byte the
// processor writes does not matter and the bit mask alone selects the pixels.
void BeginSetResetDrawing(VideoAdapter& video, uint8_t colour) {
  video.WriteSequencer(SequencerRegister::MapMask, kAllPlanes);
  video.WriteGraphics(GraphicsRegister::Mode, kWriteMode0);
  video.WriteGraphics(GraphicsRegister::DataRotate, kFunctionReplace);
  video.WriteGraphics(GraphicsRegister::SetReset, colour);
  video.WriteGraphics(GraphicsRegister::EnableSetReset, kAllPlanes);
}

void EndSetResetDrawing(VideoAdapter& video) {
  video.WriteGraphics(GraphicsRegister::EnableSetReset, kNoPlanes);
  video.WriteGraphics(GraphicsRegister::BitMask, kAllBits);
}

// Edge codes of a point against the screen.
constexpr int kLeft = 1;
constexpr int kRight = 2;
constexpr int kTop = 4;
constexpr int kBottom = 8;

struct Point {
  int64_t x;
  int64_t y;
};

int EdgeCode(Point p) {
  int code = 0;
  if (p.x < 0) code |= kLeft;
  if (p.x > kMaxX) code |= kRight;
  if (p.y < 0) code |= kTop;
  if (p.y > kMaxY) code |= kBottom;
  return code;
}

// The coordinate along the line from (a, b) towards (a_other, b_other) where the first
// coordinate reaches `edge`. The step is the whole quotient plus the remainder's share halved
// and rounded, all in integers, so the result is the exact crossing rounded to the nearest pixel.
int64_t CrossingAt(int64_t edge, int64_t a, int64_t b, int64_t a_other, int64_t b_other) {
  int64_t e = edge - a;
  int64_t da = a_other - a;
  int64_t db = b_other - b;
  int64_t q = db / da;
  int64_t r = db - q * da;
  int64_t f = (2 * r * e) / da;
  int64_t h = f >= 0 ? (f + 1) / 2 : (f - 1) / 2;  // (f - 1) / 2 is f / 2 rounded down for f < 0
  return b + q * e + h;
}

// Moves p onto the first screen edge its code names, along the line to `other`.
void MoveOntoEdge(Point& p, Point other) {
  int code = EdgeCode(p);
  if (code & (kLeft | kRight)) {
    int64_t edge = (code & kLeft) ? 0 : kMaxX;
    p = {edge, CrossingAt(edge, p.x, p.y, other.x, other.y)};
  } else {
    int64_t edge = (code & kTop) ? 0 : kMaxY;
    p = {CrossingAt(edge, p.y, p.x, other.y, other.x), edge};
  }
}

// Cuts the line at the screen edges; false when nothing of it is on the screen.
bool CutToScreen(Point& p, Point& q) {
  // Each move puts a point on an edge, between where it was and the other end point, so a point
  // needs at most two moves; the bound only guards the loop.
  for (int moves = 0; moves < 8; ++moves) {
    int code_p = EdgeCode(p);
    int code_q = EdgeCode(q);
    if ((code_p | code_q) == 0) return true;
    if (code_p & code_q) return false;
    if (code_p != 0) {
      MoveOntoEdge(p, q);
    } else {
      MoveOntoEdge(q, p);
    }
  }
  return false;
}

// The walk between two on-screen end points. Its decision value starts a quarter pixel ahead of
// the midpoint rule: a flat line steps to the next row once the exact line at the next column is
// a quarter pixel or more beyond the current row (steep lines likewise with columns).
void WalkLine(PixelRun& run, int x1, int y1, int x2, int y2) {
  if (x1 > x2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  int dx = x2 - x1;
  int ady = std::abs(y2 - y1);
  int ystep = y2 >= y1 ? 1 : -1;
  int x = x1;
  int y = y1;
  if (ady < dx) {
    int d = 4 * ady - dx;
    for (int i = 0; i <= dx; ++i) {
      run.Plot(x, y);
      if (d >= 0) {
        y += ystep;
        d += 4 * (ady - dx);
      } else {
        d += 4 * ady;
      }
      ++x;
    }
  } else if (dx == 0) {
    for (int i = 0; i <= ady; ++i, y += ystep) run.Plot(x, y);
  } else {
    int d = 4 * dx - ady;
    for (int i = 0; i <= ady; ++i) {
      run.Plot(x, y);
      if (d >= 0) {
        ++x;
        d += 4 * (dx - ady);
      } else {
        d += 4 * dx;
      }
      y += ystep;
    }
  }
}

}  // namespace

void FillBox(VideoAdapter& video, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour) {
  int left = std::max<int>(std::min(x1, x2), 0);
  int right = std::min<int>(std::max(x1, x2), kMaxX);
  int top = std::max<int>(std::min(y1, y2), 0);
  int bottom = std::min<int>(std::max(y1, y2), kMaxY);
  if (left > right || top > bottom) return;

  BeginSetResetDrawing(video, ColourNumber(colour));
  for (int y = top; y <= bottom; ++y) WriteRowSpan(video, y, left, right, WholeBytes::Replace);
  EndSetResetDrawing(video);
}

void PlotLine(VideoAdapter& video, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour) {
  Point p{x1, y1};
  Point q{x2, y2};
  if (!CutToScreen(p, q)) return;

  BeginSetResetDrawing(video, ColourNumber(colour));
  PixelRun run(video, WholeBytes::Replace);
  WalkLine(run, static_cast<int>(p.x), static_cast<int>(p.y), static_cast<int>(q.x),
           static_cast<int>(q.y));
  run.Flush();
  EndSetResetDrawing(video);
}

void CopyWholePage(VideoAdapter& video) {
  // Write mode 1 stores the four latches that the read loaded, so one read and one write copy a
  // byte of all four planes.
  video.WriteSequencer(SequencerRegister::MapMask, kAllPlanes);
  video.WriteGraphics(GraphicsRegister::Mode, kWriteMode1);
  uint32_t from = platform::PageOffset(platform::kBackPage);
  uint32_t to = platform::PageOffset(platform::kFrontPage);
  video.ReadThenWrite(from, to, platform::kDisplayedBytes, 0);
  video.WriteGraphics(GraphicsRegister::Mode, kWriteMode0);
}

}  // namespace vortelle::gfx
