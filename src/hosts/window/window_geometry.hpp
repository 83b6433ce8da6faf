#pragma once

#include <cstdint>

namespace vortelle::hosts {

// How the 640 x 350 picture is shaped on a modern screen. Monitors of the time stretched the
// 350 lines over a 4:3 tube, so each pixel was taller than wide; `Square` shows one pixel per
// pixel instead.
enum class Aspect { Monitor4x3, Square };

struct Size {
  int w = 0;
  int h = 0;
};

struct Rect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
};

// The window's inner size at a whole-number scale: 640 x 480 per step for 4:3, 640 x 350 for
// square pixels.
Size WindowSizeForScale(Aspect aspect, int scale);

// The largest whole-number scale whose window fits in `usable` (the desktop less its panels),
// leaving room for the window's frame; never below 1.
int LargestScaleThatFits(Aspect aspect, Size usable);

// The largest window of the picture's shape (4:3, or 64:35 for square pixels) that fits in
// `usable`, leaving room for the window's frame, at any size rather than whole multiples only;
// never below the size at scale 1. The window starts at this size unless --scale says otherwise.
Size LargestSizeThatFits(Aspect aspect, Size usable);

// Where the picture goes in an output of `output` pixels: as large as fits with the aspect kept,
// centred, black bars on the other sides.
Rect FitPicture(Aspect aspect, Size output);

// Window point to mouse-driver coordinates (0..639, 0..349), clamped to the picture.
struct DriverPoint {
  int x = 0;
  int y = 0;
};
DriverPoint DriverPointFromWindow(const Rect& picture, int x, int y);
// A window point within a driver pixel, so that mapping it back gives the same pixel.
DriverPoint WindowPointFromDriver(const Rect& picture, int x, int y);

// The timeline across the bottom of an output of `output` pixels: the thin bar itself, and the
// band above and around it that a click on the timeline may land in.
struct TimelineGeometry {
  Rect bar;
  Rect hit;
};
TimelineGeometry PlaceTimeline(Size output);
// Where the moment `at_us` of a show `length_us` long falls on the bar (the bar's ends for
// moments before the start and after the end).
int TimelineX(const Rect& bar, uint64_t at_us, uint64_t length_us);
// The moment a click at column `x` asks for.
uint64_t TimelineMoment(const Rect& bar, int x, uint64_t length_us);

}  // namespace vortelle::hosts
