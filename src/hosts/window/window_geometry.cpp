#include "hosts/window/window_geometry.hpp"

#include <algorithm>
#include <cstdint>

#include "platform/video_adapter.hpp"

namespace vortelle::hosts {

namespace {

using platform::kScreenHeight;
using platform::kScreenWidth;

// Room left for a window manager's title bar and borders when choosing the starting scale.
constexpr int kFrameAllowanceW = 16;
constexpr int kFrameAllowanceH = 48;

// The picture's displayed width : height.
Size DisplayShape(Aspect aspect) {
  return aspect == Aspect::Monitor4x3 ? Size{4, 3} : Size{kScreenWidth, kScreenHeight};
}

}  // namespace

Size WindowSizeForScale(Aspect aspect, int scale) {
  scale = std::max(scale, 1);
  int height = aspect == Aspect::Monitor4x3 ? kScreenWidth * 3 / 4 : kScreenHeight;
  return {kScreenWidth * scale, height * scale};
}

int LargestScaleThatFits(Aspect aspect, Size usable) {
  int scale = 1;
  while (true) {
    Size next = WindowSizeForScale(aspect, scale + 1);
    if (next.w + kFrameAllowanceW > usable.w || next.h + kFrameAllowanceH > usable.h) break;
    ++scale;
  }
  return scale;
}

Size LargestSizeThatFits(Aspect aspect, Size usable) {
  // The shape in its smallest whole numbers, so that every size of it keeps the shape exactly.
  const Size shape = aspect == Aspect::Monitor4x3 ? Size{4, 3} : Size{64, 35};
  const int room_w = usable.w - kFrameAllowanceW;
  const int room_h = usable.h - kFrameAllowanceH;
  const int steps = std::min(room_w / shape.w, room_h / shape.h);
  const Size smallest = WindowSizeForScale(aspect, 1);
  if (steps * shape.w < smallest.w) return smallest;
  return {steps * shape.w, steps * shape.h};
}

Rect FitPicture(Aspect aspect, Size output) {
  if (output.w <= 0 || output.h <= 0) return {};
  Size shape = DisplayShape(aspect);
  Rect r;
  // Compare output.w / output.h with shape.w / shape.h without division.
  if (static_cast<int64_t>(output.w) * shape.h > static_cast<int64_t>(output.h) * shape.w) {
    r.h = output.h;
    r.w = static_cast<int>((static_cast<int64_t>(output.h) * shape.w + shape.h / 2) / shape.h);
  } else {
    r.w = output.w;
    r.h = static_cast<int>((static_cast<int64_t>(output.w) * shape.h + shape.w / 2) / shape.w);
  }
  r.w = std::max(r.w, 1);
  r.h = std::max(r.h, 1);
  r.x = (output.w - r.w) / 2;
  r.y = (output.h - r.h) / 2;
  return r;
}

DriverPoint DriverPointFromWindow(const Rect& picture, int x, int y) {
  if (picture.w <= 0 || picture.h <= 0) return {};
  int64_t dx = static_cast<int64_t>(x - picture.x) * kScreenWidth;
  int64_t dy = static_cast<int64_t>(y - picture.y) * kScreenHeight;
  // Floor division, so that points left of or above the picture clamp to 0.
  auto floor_div = [](int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
  return {static_cast<int>(std::clamp<int64_t>(floor_div(dx, picture.w), 0, kScreenWidth - 1)),
          static_cast<int>(std::clamp<int64_t>(floor_div(dy, picture.h), 0, kScreenHeight - 1))};
}

DriverPoint WindowPointFromDriver(const Rect& picture, int x, int y) {
  x = std::clamp(x, 0, kScreenWidth - 1);
  y = std::clamp(y, 0, kScreenHeight - 1);
  // The first window pixel that lies within the driver pixel: whenever the picture is at least
  // 640 x 350, it maps back to the same driver pixel.
  auto first_inside = [](int64_t a, int64_t b) { return static_cast<int>((a + b - 1) / b); };
  return {picture.x + first_inside(static_cast<int64_t>(x) * picture.w, kScreenWidth),
          picture.y + first_inside(static_cast<int64_t>(y) * picture.h, kScreenHeight)};
}

TimelineGeometry PlaceTimeline(Size output) {
  const int thickness = std::max(4, output.h / 96);
  const int margin = std::max(4, output.h / 64);
  TimelineGeometry timeline;
  timeline.bar = {margin, output.h - margin - thickness, std::max(1, output.w - 2 * margin),
                  thickness};
  const int hit_top = std::max(0, timeline.bar.y - 3 * thickness);
  timeline.hit = {0, hit_top, output.w, output.h - hit_top};
  return timeline;
}

int TimelineX(const Rect& bar, uint64_t at_us, uint64_t length_us) {
  if (length_us == 0) return bar.x;
  const uint64_t at = std::min(at_us, length_us);
  return bar.x + static_cast<int>(static_cast<double>(at) / static_cast<double>(length_us) *
                                  static_cast<double>(bar.w));
}

uint64_t TimelineMoment(const Rect& bar, int x, uint64_t length_us) {
  const int along = std::clamp(x - bar.x, 0, bar.w);
  return static_cast<uint64_t>(static_cast<double>(along) / static_cast<double>(bar.w) *
                               static_cast<double>(length_us));
}

}  // namespace vortelle::hosts
