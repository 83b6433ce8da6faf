#include "platform/video_adapter.hpp"

#include <algorithm>
#include <cassert>

namespace vortelle::platform {

namespace {

// Miscellaneous register of mode 10h: graphics mode, display memory at A000h for 64 KiB.
constexpr uint8_t kGraphicsMemoryAtA000 = 0x05;

}  // namespace

VideoAdapter::VideoAdapter() : memory_(kPlaneBytes, 0) { ResetForMode10h(); }

void VideoAdapter::ResetForMode10h() {
  std::fill(memory_.begin(), memory_.end(), 0u);
  latches_ = 0;
  graphics_ = {};
  graphics_[static_cast<int>(GraphicsRegister::Miscellaneous)] = kGraphicsMemoryAtA000;
  graphics_[static_cast<int>(GraphicsRegister::ColourDontCare)] = kAllPlanes;
  graphics_[static_cast<int>(GraphicsRegister::BitMask)] = kAllBits;
  map_mask_ = kAllPlanes;
  Recompute();
  ++front_writes_;
}

void VideoAdapter::WriteGraphics(GraphicsRegister index, uint8_t value) {
  auto i = static_cast<size_t>(index);
  assert(i < graphics_.size());
  graphics_[i] = value;
  // Line drawing loads the bit mask once a pixel; it alone needs no full recomputation.
  if (index == GraphicsRegister::BitMask) {
    bit_mask_expanded_ = value * 0x01010101u;
    return;
  }
  Recompute();
}

void VideoAdapter::WriteSequencer(SequencerRegister index, uint8_t value) {
  // Only the map mask matters to a mode 10h program; the other sequencer registers keep the
  // values the BIOS gave them.
  if (index == SequencerRegister::MapMask) {
    map_mask_ = value;
    Recompute();
  }
}

void VideoAdapter::OutWord(uint16_t port, uint16_t word) {
  auto index = static_cast<uint8_t>(word & 0xFF);
  auto value = static_cast<uint8_t>(word >> 8);
  if (port == kGraphicsPort) {
    if (index < kGraphicsRegisterCount) WriteGraphics(static_cast<GraphicsRegister>(index), value);
  } else if (port == kSequencerPort) {
    WriteSequencer(static_cast<SequencerRegister>(index), value);
  }
}

void VideoAdapter::ReadThenWrite(uint32_t from, uint32_t to, uint32_t count, uint8_t value) {
  while (count > 0) {
    // The access that reaches the sync point must be a real Read or Write, so the sync function
    // sees memory exactly as the single calls would leave it. Up to then, whole pairs run in
    // bulk when the write mode is the latch copy and neither range wraps round the plane.
    uint64_t before_sync = sync_at_ > accesses_ ? sync_at_ - accesses_ - 1 : 0;
    uint64_t bulk = std::min<uint64_t>(count, before_sync / 2);
    from &= kPlaneBytes - 1;
    to &= kPlaneBytes - 1;
    if (write_mode_ != kWriteMode1 || from + bulk > kPlaneBytes || to + bulk > kPlaneBytes) {
      bulk = 0;
    }
    if (bulk > 0) {
      auto n = static_cast<uint32_t>(bulk);
      uint32_t* memory = memory_.data();
      uint32_t keep = ~map_mask_expanded_;
      uint32_t take = map_mask_expanded_;
      // Forward, one pair after the other: overlapping ranges read what the earlier pairs wrote.
      for (uint32_t i = 0; i < n; ++i) {
        uint32_t data = memory[from + i];
        memory[to + i] = (memory[to + i] & keep) | (data & take);
      }
      // The last read came before the last write; they touch the same cell only when from equals
      // to, and then the latch copy wrote the cell's own value back.
      latches_ = memory[from + n - 1];
      accesses_ += 2 * bulk;
      if (to < kPageBytes) front_writes_ += std::min(n, kPageBytes - to);
      from += n;
      to += n;
      count -= n;
      continue;
    }
    Read(from++);
    Write(to++, value);
    --count;
  }
}

void VideoAdapter::Poke(int plane, uint32_t offset, uint8_t value) {
  assert(plane >= 0 && plane < 4);
  uint32_t& cell = memory_[offset & (kPlaneBytes - 1)];
  int shift = 8 * plane;
  cell = (cell & ~(0xFFu << shift)) | (static_cast<uint32_t>(value) << shift);
  if ((offset & (kPlaneBytes - 1)) < kPageBytes) ++front_writes_;
}

void VideoAdapter::SetPixelColour(uint32_t page, int x, int y, int colour) {
  assert(x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight);
  uint32_t offset = PageOffset(page) + static_cast<uint32_t>(y * kBytesPerRow + x / 8);
  uint32_t bit = 0x80u >> (x & 7);
  uint32_t mask = bit * 0x01010101u;
  uint32_t bits = 0;
  for (int plane = 0; plane < 4; ++plane) {
    if (colour & (1 << plane)) bits |= bit << (8 * plane);
  }
  memory_[offset] = (memory_[offset] & ~mask) | bits;
  if (offset < kPageBytes) ++front_writes_;
}

std::vector<uint8_t> VideoAdapter::PageColours(uint32_t page) const {
  std::vector<uint8_t> colours(static_cast<size_t>(kScreenWidth) * kScreenHeight);
  size_t i = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      colours[i++] = static_cast<uint8_t>(PixelColour(page, x, y));
    }
  }
  return colours;
}

uint8_t VideoAdapter::ColourCompareResult() const {
  // Read mode 1: a bit is 1 where the pixel's colour, in the planes that colour don't care
  // selects, equals the colour compare register.
  uint8_t compare = graphics_[static_cast<int>(GraphicsRegister::ColourCompare)];
  uint8_t care = graphics_[static_cast<int>(GraphicsRegister::ColourDontCare)];
  uint8_t result = 0xFF;
  for (int plane = 0; plane < 4; ++plane) {
    if (!(care & (1 << plane))) continue;
    auto byte = static_cast<uint8_t>(latches_ >> (8 * plane));
    result &= (compare & (1 << plane)) ? byte : static_cast<uint8_t>(~byte);
  }
  return result;
}

void VideoAdapter::Recompute() {
  auto reg = [this](GraphicsRegister r) { return graphics_[static_cast<int>(r)]; };
  // Bits 4 to 7 of the plane sets and of the set/reset colour reach no plane.
  map_mask_expanded_ = ExpandColour(map_mask_ & kAllPlanes);
  bit_mask_expanded_ = reg(GraphicsRegister::BitMask) * 0x01010101u;
  set_reset_expanded_ = ExpandColour(reg(GraphicsRegister::SetReset) & kAllPlanes);
  enable_set_reset_mask_ = ExpandColour(reg(GraphicsRegister::EnableSetReset) & kAllPlanes);
  uint8_t mode = reg(GraphicsRegister::Mode);
  write_mode_ = mode & kWriteModeBits;
  read_mode_ = mode & kReadModeBit;
  read_shift_ = static_cast<uint8_t>(8 * (reg(GraphicsRegister::ReadMapSelect) & 0x03));
  uint8_t rotate = reg(GraphicsRegister::DataRotate);
  rotate_count_ = rotate & kRotateCountBits;
  function_ = static_cast<RasterOp>((rotate & kFunctionBits) >> kFunctionShift);
}

}  // namespace vortelle::platform
