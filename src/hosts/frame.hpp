#pragma once

#include <array>
#include <cstdint>

#include "platform/console.hpp"
#include "platform/video_adapter.hpp"

namespace vortelle::hosts {

// The frame the window shows is 640 x 350 pixels in both display modes: the graphics page, or the
// 80 x 25 text screen drawn with the 8 x 14 character set (80 x 8 = 640, 25 x 14 = 350), as an
// EGA monitor showed them. Pixels are 32-bit 0xAARRGGBB.
inline constexpr int kFrameWidth = 640;
inline constexpr int kFrameHeight = 350;

// The 16 palette colours as opaque 0xAARRGGBB.
const std::array<uint32_t, 16>& PaletteArgb();

// Draws a page of display memory through the palette. `pitch` is the distance between rows in
// pixels.
void RenderPage(const platform::VideoAdapter& video, uint32_t page, uint32_t* pixels, int pitch);

// Draws the text screen: each cell's character in its foreground colour on its background.
void RenderConsole(const platform::Console& console, uint32_t* pixels, int pitch);

// The mouse pointer: an arrow with a white body and a black outline, hot spot at its tip (0, 0),
// in driver pixels. Pixels are 0xAARRGGBB with alpha 0 where the picture shows through.
inline constexpr int kPointerWidth = 12;
inline constexpr int kPointerHeight = 19;
const std::array<uint32_t, kPointerWidth * kPointerHeight>& PointerArgb();

}  // namespace vortelle::hosts
