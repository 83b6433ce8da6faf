#pragma once

#include <cstdint>

#include "platform/video_adapter.hpp"

namespace vortelle::gfx {

// Pixel writes through set/reset on the front page, shared by the box and line drawing: the
// bit mask selects the pixels of a byte, a read loads the latches so the other pixels keep their
// colours, and with set/reset enabled on every plane the byte written does not matter.

inline bool OnScreen(int x, int y) {
  return x >= 0 && x < platform::kScreenWidth && y >= 0 && y < platform::kScreenHeight;
}

inline uint32_t FrontOffset(int x, int y) {
  return platform::PageOffset(platform::kFrontPage) +
         static_cast<uint32_t>(y * platform::kBytesPerRow + x / 8);
}

// Whether a write of a whole byte needs the latches: only when the function combines the colour
// with what is there (AND, OR, XOR). Replacing all eight pixels needs no read.
enum class WholeBytes { Replace, Combine };

inline void WriteMasked(platform::VideoAdapter& video, uint32_t offset, uint8_t mask,
                        WholeBytes whole = WholeBytes::Combine) {
  video.WriteGraphics(platform::GraphicsRegister::BitMask, mask);
  if (mask != platform::kAllBits || whole == WholeBytes::Combine) video.Read(offset);
  video.Write(offset, 0xFF);
}

// Pixels left to right of row y, clipped to the screen: the partial bytes at the ends through
// their masks, the whole bytes in the middle eight pixels a write.
inline void WriteRowSpan(platform::VideoAdapter& video, int y, int left, int right,
                         WholeBytes whole = WholeBytes::Combine) {
  if (y < 0 || y >= platform::kScreenHeight) return;
  if (left < 0) left = 0;
  if (right > platform::kScreenWidth - 1) right = platform::kScreenWidth - 1;
  if (left > right) return;
  int first_byte = left / 8;
  int last_byte = right / 8;
  auto left_mask = static_cast<uint8_t>(0xFFu >> (left & 7));
  auto right_mask = static_cast<uint8_t>(0xFF00u >> ((right & 7) + 1));
  uint32_t row = FrontOffset(0, y);
  if (first_byte == last_byte) {
    WriteMasked(video, row + static_cast<uint32_t>(first_byte), left_mask & right_mask, whole);
    return;
  }
  WriteMasked(video, row + static_cast<uint32_t>(first_byte), left_mask, whole);
  if (last_byte - first_byte > 1) {
    video.WriteGraphics(platform::GraphicsRegister::BitMask, platform::kAllBits);
    const uint32_t middle = row + static_cast<uint32_t>(first_byte + 1);
    const auto count = static_cast<uint32_t>(last_byte - first_byte - 1);
    if (whole == WholeBytes::Replace) {
      // With no reads between them the writes store the same bytes: one string store.
      video.WriteRepeated(middle, count, 0xFF);
    } else {
      for (uint32_t i = 0; i < count; ++i) {
        video.Read(middle + i);
        video.Write(middle + i, 0xFF);
      }
    }
  }
  WriteMasked(video, row + static_cast<uint32_t>(last_byte), right_mask, whole);
}

// Gathers the consecutive pixels of a line that fall into one byte of one row, so they cost a
// single read and write. Pixels off the screen are dropped, so nothing lands outside the front
// page. The owner calls Flush() after the last pixel.
class PixelRun {
 public:
  explicit PixelRun(platform::VideoAdapter& video, WholeBytes whole = WholeBytes::Combine)
      : video_(video), whole_(whole) {}

  void Plot(int x, int y) {
    if (!OnScreen(x, y)) return;
    uint32_t offset = FrontOffset(x, y);
    if (mask_ != 0 && offset != offset_) Flush();
    offset_ = offset;
    mask_ = static_cast<uint8_t>(mask_ | (0x80u >> (x & 7)));
  }
  void Flush() {
    if (mask_ != 0) WriteMasked(video_, offset_, mask_, whole_);
    mask_ = 0;
  }

 private:
  platform::VideoAdapter& video_;
  WholeBytes whole_;
  uint32_t offset_ = 0;
  uint8_t mask_ = 0;
};

}  // namespace vortelle::gfx
