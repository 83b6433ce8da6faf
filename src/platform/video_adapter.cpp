#include "platform/video_adapter.hpp"

#include <algorithm>
#include <cassert>
#include <cstring>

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
  derived_ = Derive(graphics_, map_mask_);
  ++front_writes_;
}

DerivedRegisters VideoAdapter::Derive(const GraphicsRegisters& graphics, uint8_t map_mask) {
  auto reg = [&graphics](GraphicsRegister r) { return graphics[static_cast<size_t>(r)]; };
  DerivedRegisters d;
  d.map_mask_expanded = ExpandPlanes(map_mask);
  d.bit_mask_expanded = reg(GraphicsRegister::BitMask) * 0x01010101u;
  d.set_reset_expanded = ExpandPlanes(reg(GraphicsRegister::SetReset));
  d.enable_set_reset_mask = ExpandPlanes(reg(GraphicsRegister::EnableSetReset));
  uint8_t mode = reg(GraphicsRegister::Mode);
  d.write_mode = mode & kWriteModeBits;
  d.read_mode = mode & kReadModeBit;
  d.read_shift = ReadShift(reg(GraphicsRegister::ReadMapSelect));
  uint8_t rotate = reg(GraphicsRegister::DataRotate);
  d.rotate_count = rotate & kRotateCountBits;
  d.function = static_cast<RasterOp>((rotate & kFunctionBits) >> kFunctionShift);
  d.plain_write = PlainWrite(d);
  return d;
}

namespace {

// The latch copy of `count` cells, pair by pair in forward order, into the planes `take`
// enables. A pair reads its source after the earlier pairs wrote, so where the target lies ahead
// of the source within reach, the copy repeats what it has just written, as the hardware would.
void CopyCells(uint32_t* memory, uint32_t from, uint32_t to, uint32_t count, uint32_t take) {
  const bool reads_own_writes = to > from && to - from < count;
  if (!reads_own_writes && take == 0xFFFFFFFFu) {
    // A target behind the source, or apart from it, never feeds a later read: a move.
    std::memmove(memory + to, memory + from, count * sizeof(uint32_t));
    return;
  }
  if (!reads_own_writes && (to + count <= from || from + count <= to)) {
    // Apart, so the compiler may take the cells several at a time.
    const uint32_t* __restrict source = memory + from;
    uint32_t* __restrict target = memory + to;
    for (uint32_t i = 0; i < count; ++i) target[i] = (target[i] & ~take) | (source[i] & take);
    return;
  }
  for (uint32_t i = 0; i < count; ++i) {
    memory[to + i] = (memory[to + i] & ~take) | (memory[from + i] & take);
  }
}

}  // namespace

void VideoAdapter::ReadThenWrite(uint32_t from, uint32_t to, uint32_t count, uint8_t value) {
  while (count > 0) {
    // Up to the access that reaches the sync point, whole pairs run in bulk when the write mode
    // is the latch copy and neither range wraps round the plane.
    uint64_t bulk = std::min<uint64_t>(count, AccessesBeforeSync() / 2);
    from &= kPlaneBytes - 1;
    to &= kPlaneBytes - 1;
    if (derived_.write_mode != kWriteMode1 || from + bulk > kPlaneBytes ||
        to + bulk > kPlaneBytes) {
      bulk = 0;
    }
    if (bulk > 0) {
      auto n = static_cast<uint32_t>(bulk);
      CopyCells(memory_.data(), from, to, n, derived_.map_mask_expanded);
      // The last read came before the last write; they touch the same cell only when from equals
      // to, and then the latch copy wrote the cell's own value back.
      latches_ = memory_[from + n - 1];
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

void VideoAdapter::WriteRepeated(uint32_t offset, uint32_t count, uint8_t value) {
  while (count > 0) {
    offset &= kPlaneBytes - 1;
    uint64_t bulk = std::min<uint64_t>({count, AccessesBeforeSync(), kPlaneBytes - offset});
    if (bulk == 0) {
      Write(offset++, value);
      --count;
      continue;
    }
    auto n = static_cast<uint32_t>(bulk);
    const uint32_t data = WriteData(value);
    const uint32_t take = derived_.map_mask_expanded;
    uint32_t* cells = memory_.data() + offset;
    if (take == 0xFFFFFFFFu) {
      std::fill_n(cells, n, data);
    } else {
      for (uint32_t i = 0; i < n; ++i) cells[i] = (cells[i] & ~take) | (data & take);
    }
    accesses_ += n;
    if (offset < kPageBytes) front_writes_ += std::min(n, kPageBytes - offset);
    offset += n;
    count -= n;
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

}  // namespace vortelle::platform
