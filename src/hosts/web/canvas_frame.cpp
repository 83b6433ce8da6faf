/*
 * Renders the front page or the text console into a 640 x 350 ARGB buffer, draws the pointer over
 * it, reorders the pixels as RGBA bytes and hands them to the page. FrameAtTick presents one such
 * frame when the clock first reaches its tick.
 */
#include "hosts/web/canvas_frame.hpp"

#include "hosts/frame.hpp"
#include "hosts/frame_pacer.hpp"
#include "hosts/web/web_page.hpp"

namespace vortelle::hosts {

namespace {

// 0xAARRGGBB to the bytes R, G, B, A in memory, as ImageData holds them.
uint32_t RgbaBytes(uint32_t argb) {
  // Keeps A and G and swaps R with B: 0xAARRGGBB becomes 0xAABBGGRR, which little-endian memory
  // holds as R, G, B, A.
  return (argb & 0xFF00FF00u) | (argb >> 16 & 0xFFu) | (argb & 0xFFu) << 16;
}

}  // namespace

void CanvasFrame::Present(const platform::Machine& machine) {
  static_assert(kFrameWidth == 640 && kFrameHeight == 350);
  uint32_t* pixels = pixels_.data();
  if (machine.Mode() == platform::DisplayMode::Graphics640x350) {
    RenderPage(machine.video(), platform::kFrontPage, pixels, kFrameWidth);
  } else {
    RenderConsole(machine.console(), pixels, kFrameWidth);
  }
  const PointerView pointer = PointerToDraw(machine);
  if (pointer.visible) {
    const auto& arrow = PointerArgb();
    for (int y = 0; y < kPointerHeight && pointer.y + y < kFrameHeight; ++y) {
      for (int x = 0; x < kPointerWidth && pointer.x + x < kFrameWidth; ++x) {
        uint32_t argb = arrow[y * kPointerWidth + x];
        // Arrow pixels with alpha 0 leave the picture below them. The loop bounds clip the arrow
        // at the right and bottom edges.
        if (argb >> 24) pixels[(pointer.y + y) * kFrameWidth + pointer.x + x] = argb;
      }
    }
  }
  for (uint32_t& p : pixels_) p = RgbaBytes(p);
  vortelle_page_frame(reinterpret_cast<const uint8_t*>(pixels), pointer.visible ? 1 : 0);
}

void FrameAtTick::ClockAdvanced(platform::Machine& machine) {
  if (shown_ || machine.clock().Ticks() < tick_) return;
  frame_.Present(machine);
  shown_ = true;
}

std::optional<uint32_t> FrameAtTick::NextEventTick(uint32_t now) const {
  // Nothing is due once the frame was shown, or when the tick is not after now.
  if (shown_ || tick_ <= now) return std::nullopt;
  return tick_;
}

}  // namespace vortelle::hosts
