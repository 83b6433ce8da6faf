#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace vortelle::platform {

// Geometry of BIOS mode 10h: 640 x 350, 16 colours, four planes, 80 bytes a row, two pages.
inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 350;
inline constexpr int kBytesPerRow = 80;
inline constexpr uint32_t kPlaneBytes = 0x10000;    // 64 KiB of display memory per plane
inline constexpr uint32_t kPageBytes = 0x8000;      // 800h paragraphs per page
inline constexpr uint32_t kDisplayedBytes = 28000;  // rows 0 to 349 of a page
inline constexpr uint32_t kFrontPage = 0;
inline constexpr uint32_t kBackPage = 1;

// Offset of page p's first byte within each plane (segment A000h + p x 800h).
constexpr uint32_t PageOffset(uint32_t page) { return page * kPageBytes; }

// Graphics-controller register indexes (port 3CEh).
enum class GraphicsRegister : uint8_t {
  SetReset = 0,        // colour that set/reset writes
  EnableSetReset = 1,  // planes that take the set/reset value in write mode 0
  ColourCompare = 2,   // colour that read mode 1 looks for
  DataRotate = 3,      // bits 0-2 rotate count, bits 3-4 function: replace, AND, OR, XOR
  ReadMapSelect = 4,   // plane that a read returns in read mode 0
  Mode = 5,            // bits 0-1 write mode, bit 3 read mode
  Miscellaneous = 6,   // memory map; kept, has no effect in this model
  ColourDontCare = 7,  // planes that read mode 1 compares
  BitMask = 8,         // bits that come from the processor side; the others from the latches
};
inline constexpr int kGraphicsRegisterCount = 9;

// Sequencer register indexes (port 3C4h).
enum class SequencerRegister : uint8_t {
  MapMask = 2,  // bit k enables processor writes to plane k
};

inline constexpr uint16_t kSequencerPort = 0x3C4;
inline constexpr uint16_t kGraphicsPort = 0x3CE;

enum class RasterOp : uint8_t { Replace = 0, And = 1, Or = 2, Xor = 3 };

// --- Register values, named as the hardware documents them ------------------------------------
// They are plain bytes, so a routine's sequence of register writes reads as the sequence:
// WriteGraphics(GraphicsRegister::Mode, kWriteMode1).

// Mode (graphics index 5): write mode in bits 0-1, read mode in bit 3. Read mode 0 leaves bit 3
// clear, so a write mode on its own also selects read mode 0.
inline constexpr uint8_t kWriteModeBits = 0x03;
inline constexpr uint8_t kWriteMode0 = 0x00;  // the processor's byte or set/reset, by bit mask
inline constexpr uint8_t kWriteMode1 = 0x01;  // the latches, as the last read loaded them
inline constexpr uint8_t kWriteMode2 = 0x02;  // the byte's low four bits as a colour, by bit mask
inline constexpr uint8_t kWriteMode3 = 0x03;  // set/reset through the rotated byte and bit mask
inline constexpr uint8_t kReadModeBit = 0x08;
inline constexpr uint8_t kReadMode0 = 0x00;  // a read returns the read-map-select plane
inline constexpr uint8_t kReadMode1 = 0x08;  // a read returns the colour-compare result

// Data rotate / function select (graphics index 3): bits 0-2 rotate the processor's byte right,
// bits 3-4 say how the data combines with the latches.
inline constexpr uint8_t kRotateCountBits = 0x07;
inline constexpr uint8_t kFunctionBits = 0x18;
inline constexpr int kFunctionShift = 3;
constexpr uint8_t DataRotateValue(RasterOp function, uint8_t rotate_count = 0) {
  return static_cast<uint8_t>(static_cast<uint8_t>(function) << kFunctionShift |
                              (rotate_count & kRotateCountBits));
}
inline constexpr uint8_t kFunctionReplace = DataRotateValue(RasterOp::Replace);  // no rotation
inline constexpr uint8_t kFunctionAnd = DataRotateValue(RasterOp::And);
inline constexpr uint8_t kFunctionOr = DataRotateValue(RasterOp::Or);
inline constexpr uint8_t kFunctionXor = DataRotateValue(RasterOp::Xor);

// Plane sets: the map mask (sequencer index 2), enable set/reset (graphics index 1) and colour
// don't care (graphics index 7) give plane k bit k.
inline constexpr uint8_t kNoPlanes = 0x00;
inline constexpr uint8_t kAllPlanes = 0x0F;
constexpr uint8_t PlaneBit(int plane) { return static_cast<uint8_t>(1u << plane); }

// Bit mask (graphics index 8): every bit of the byte from the processor side, none from the
// latches.
inline constexpr uint8_t kAllBits = 0xFF;

// The EGA/VGA display memory, latches, sequencer map mask and graphics controller, as a program
// running in mode 10h sees them.
//
// Display memory is stored interleaved: word i holds byte i of plane k in bits 8k to 8k + 7. A
// processor read then loads all four latches with one load, and a write touches all enabled
// planes with one masked store. Everything derived from the registers (expanded bit mask,
// set/reset, map mask) is recomputed when a register is written, never per access.
class VideoAdapter {
 public:
  VideoAdapter();

  // Selecting BIOS mode 10h: display memory cleared, registers at their BIOS defaults.
  void ResetForMode10h();

  // --- Registers -----------------------------------------------------------------------------
  void WriteGraphics(GraphicsRegister index, uint8_t value);
  uint8_t Graphics(GraphicsRegister index) const { return graphics_[static_cast<int>(index)]; }
  void WriteSequencer(SequencerRegister index, uint8_t value);
  uint8_t MapMask() const { return map_mask_; }
  // A word write to port 3C4h or 3CEh: index in the low byte, value in the high byte, as the
  // show's routines program the adapter ("write 0105h to port 3CEh").
  void OutWord(uint16_t port, uint16_t word);

  // --- Processor access to display memory ----------------------------------------------------
  // Read: loads the four latches; returns the byte of the read-map-select plane (read mode 0) or
  // the colour-compare result (read mode 1).
  uint8_t Read(uint32_t offset) {
    offset &= kPlaneBytes - 1;
    latches_ = memory_[offset];
    if (++accesses_ >= sync_at_) sync_fn_(sync_context_);
    if (read_mode_ == kReadMode0) return static_cast<uint8_t>(latches_ >> read_shift_);
    return ColourCompareResult();
  }

  // Write: the write mode, function, bit mask and map mask decide what reaches the planes.
  void Write(uint32_t offset, uint8_t value) {
    offset &= kPlaneBytes - 1;
    uint32_t data;
    switch (write_mode_) {
      case kWriteMode0: {
        uint32_t rotated = Rotate(value) * 0x01010101u;
        data = (rotated & ~enable_set_reset_mask_) | (set_reset_expanded_ & enable_set_reset_mask_);
        data = (Combine(data) & bit_mask_expanded_) | (latches_ & ~bit_mask_expanded_);
        break;
      }
      case kWriteMode1:
        data = latches_;
        break;
      case kWriteMode2:
        data = ExpandColour(value);
        data = (Combine(data) & bit_mask_expanded_) | (latches_ & ~bit_mask_expanded_);
        break;
      default: {
        // Write mode 3 (VGA): the rotated byte ANDed with the bit mask selects the pixels that
        // take the set/reset colour.
        uint32_t mask = (Rotate(value) & Graphics(GraphicsRegister::BitMask)) * 0x01010101u;
        data = (Combine(set_reset_expanded_) & mask) | (latches_ & ~mask);
        break;
      }
    }
    uint32_t& cell = memory_[offset];
    cell = (cell & ~map_mask_expanded_) | (data & map_mask_expanded_);
    if (offset < kPageBytes) ++front_writes_;
    if (++accesses_ >= sync_at_) sync_fn_(sync_context_);
  }

  // `count` pairs of Read(from + i) and Write(to + i, value), one pair after the other, with the
  // same result, counters and sync points as those calls. The latch copy of write mode 1 runs as
  // a plain loop over the interleaved memory; other modes take the pairs one at a time.
  void ReadThenWrite(uint32_t from, uint32_t to, uint32_t count, uint8_t value);

  uint32_t Latches() const { return latches_; }
  uint8_t Latch(int plane) const { return static_cast<uint8_t>(latches_ >> (8 * plane)); }

  // --- Inspection without side effects (hosts, screenshots, tests) -----------------------------
  uint8_t Peek(int plane, uint32_t offset) const {
    return static_cast<uint8_t>(memory_[offset & (kPlaneBytes - 1)] >> (8 * plane));
  }
  void Poke(int plane, uint32_t offset, uint8_t value);
  // Colour number 0 to 15 of pixel (x, y) on a page.
  int PixelColour(uint32_t page, int x, int y) const {
    uint32_t cell = memory_[PageOffset(page) + static_cast<uint32_t>(y) * kBytesPerRow +
                            static_cast<uint32_t>(x) / 8];
    int bit = 7 - (x & 7);
    return static_cast<int>(((cell >> bit) & 1) | ((cell >> (bit + 8 - 1)) & 2) |
                            ((cell >> (bit + 16 - 2)) & 4) | ((cell >> (bit + 24 - 3)) & 8));
  }
  // Sets a pixel directly, bypassing the registers (for test fixtures).
  void SetPixelColour(uint32_t page, int x, int y, int colour);
  // The 640 x 350 colour numbers of a page, row by row.
  std::vector<uint8_t> PageColours(uint32_t page) const;
  const uint32_t* Memory() const { return memory_.data(); }

  // Counters that the machine turns into emulated time and the hosts into "the screen changed".
  uint64_t Accesses() const { return accesses_; }
  uint64_t FrontPageWrites() const { return front_writes_; }

  // Asks for fn(context) once the access count reaches `accesses`: the machine charges drawing
  // time in chunks this way, so the hot path pays one comparison per access.
  using SyncFn = void (*)(void*);
  void SetSyncPoint(uint64_t accesses, SyncFn fn, void* context) {
    sync_at_ = accesses;
    sync_fn_ = fn;
    sync_context_ = context;
  }

 private:
  uint8_t Rotate(uint8_t value) const {
    return static_cast<uint8_t>((value >> rotate_count_) | (value << ((8 - rotate_count_) & 7)));
  }
  uint32_t Combine(uint32_t data) const {
    switch (function_) {
      case RasterOp::And:
        return data & latches_;
      case RasterOp::Or:
        return data | latches_;
      case RasterOp::Xor:
        return data ^ latches_;
      case RasterOp::Replace:
        break;
    }
    return data;
  }
  static uint32_t ExpandColour(uint8_t colour) {
    return ((colour & 1) ? 0x000000FFu : 0u) | ((colour & 2) ? 0x0000FF00u : 0u) |
           ((colour & 4) ? 0x00FF0000u : 0u) | ((colour & 8) ? 0xFF000000u : 0u);
  }
  uint8_t ColourCompareResult() const;
  void Recompute();

  std::vector<uint32_t> memory_;
  uint32_t latches_ = 0;
  std::array<uint8_t, kGraphicsRegisterCount> graphics_{};
  uint8_t map_mask_ = kAllPlanes;

  // Derived from the registers by Recompute().
  uint32_t map_mask_expanded_ = 0xFFFFFFFFu;
  uint32_t bit_mask_expanded_ = 0xFFFFFFFFu;
  uint32_t set_reset_expanded_ = 0;
  uint32_t enable_set_reset_mask_ = 0;
  uint8_t write_mode_ = kWriteMode0;
  uint8_t read_mode_ = kReadMode0;
  uint8_t read_shift_ = 0;
  uint8_t rotate_count_ = 0;
  RasterOp function_ = RasterOp::Replace;

  uint64_t accesses_ = 0;
  uint64_t front_writes_ = 0;
  uint64_t sync_at_ = UINT64_MAX;
  SyncFn sync_fn_ = nullptr;
  void* sync_context_ = nullptr;
};

}  // namespace vortelle::platform
