#pragma once

#include <array>
#include <cassert>
#include <cstddef>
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

// What the hot paths use in place of the register bytes, derived from them once when a register
// is written, never per access. Each field is a function of the register(s) its comment names
// and of nothing else; that is the invariant the adapter's incremental updates rely on: a write to
// a register updates exactly the fields derived from it, and leaves the others right as they are.
// Colour compare, colour don't care and miscellaneous derive nothing (read mode 1 reads the first
// two as they stand; the third has no effect in this model).
struct DerivedRegisters {
  uint32_t map_mask_expanded = 0xFFFFFFFFu;  // map mask: plane k's byte all ones where bit k is set
  uint32_t bit_mask_expanded = 0xFFFFFFFFu;  // bit mask, repeated in every plane's byte
  uint32_t set_reset_expanded = 0;           // set/reset, expanded as the map mask
  uint32_t enable_set_reset_mask = 0;        // enable set/reset, expanded as the map mask
  uint8_t write_mode = kWriteMode0;          // mode, bits 0-1
  uint8_t read_mode = kReadMode0;            // mode, bit 3
  uint8_t read_shift = 0;                    // read map select, bits 0-1, times 8
  uint8_t rotate_count = 0;                  // data rotate, bits 0-2
  RasterOp function = RasterOp::Replace;     // data rotate, bits 3-4
  // Mode, data rotate and enable set/reset together: write mode 0 with nothing between the
  // processor's byte and the bit mask (no rotation, replace, no set/reset), as a picture is
  // loaded and a dissolve copies its tiles. Computed from the fields above whenever one of the
  // three is written.
  bool plain_write = true;

  bool operator==(const DerivedRegisters&) const = default;
};

// The EGA/VGA display memory, latches, sequencer map mask and graphics controller, as a program
// running in mode 10h sees them.
//
// Display memory is stored interleaved: word i holds byte i of plane k in bits 8k to 8k + 7. A
// processor read then loads all four latches with one load, and a write touches all enabled
// planes with one masked store. The register writes and the processor accesses are inline: the
// show's routines program a register or two for every byte they move, and with the constant
// index and value of a routine's word the compiler reduces a register write to a store or two.
class VideoAdapter {
 public:
  using GraphicsRegisters = std::array<uint8_t, kGraphicsRegisterCount>;

  VideoAdapter();

  // Selecting BIOS mode 10h: display memory cleared, registers at their BIOS defaults.
  void ResetForMode10h();

  // --- Registers -----------------------------------------------------------------------------
  void WriteGraphics(GraphicsRegister index, uint8_t value) {
    assert(static_cast<size_t>(index) < graphics_.size());
    graphics_[static_cast<size_t>(index)] = value;
    // Each case sets the fields of DerivedRegisters that come from this register, and only them.
    switch (index) {
      case GraphicsRegister::SetReset:
        derived_.set_reset_expanded = ExpandPlanes(value);
        break;
      case GraphicsRegister::EnableSetReset:
        derived_.enable_set_reset_mask = ExpandPlanes(value);
        derived_.plain_write = PlainWrite(derived_);
        break;
      case GraphicsRegister::DataRotate:
        derived_.rotate_count = value & kRotateCountBits;
        derived_.function = static_cast<RasterOp>((value & kFunctionBits) >> kFunctionShift);
        derived_.plain_write = PlainWrite(derived_);
        break;
      case GraphicsRegister::ReadMapSelect:
        derived_.read_shift = ReadShift(value);
        break;
      case GraphicsRegister::Mode:
        derived_.write_mode = value & kWriteModeBits;
        derived_.read_mode = value & kReadModeBit;
        derived_.plain_write = PlainWrite(derived_);
        break;
      case GraphicsRegister::BitMask:
        derived_.bit_mask_expanded = value * 0x01010101u;
        break;
      case GraphicsRegister::ColourCompare:
      case GraphicsRegister::Miscellaneous:
      case GraphicsRegister::ColourDontCare:
        break;
    }
  }
  uint8_t Graphics(GraphicsRegister index) const { return graphics_[static_cast<int>(index)]; }
  const GraphicsRegisters& AllGraphics() const { return graphics_; }
  void WriteSequencer(SequencerRegister index, uint8_t value) {
    // Only the map mask matters to a mode 10h program; the other sequencer registers keep the
    // values the BIOS gave them.
    if (index == SequencerRegister::MapMask) {
      map_mask_ = value;
      derived_.map_mask_expanded = ExpandPlanes(value);
    }
  }
  uint8_t MapMask() const { return map_mask_; }
  // A word write to port 3C4h or 3CEh: index in the low byte, value in the high byte, as the
  // show's routines program the adapter ("write 0105h to port 3CEh"). Indexes the model does not
  // have, and other ports, are ignored.
  void OutWord(uint16_t port, uint16_t word) {
    auto index = static_cast<uint8_t>(word & 0xFF);
    auto value = static_cast<uint8_t>(word >> 8);
    if (port == kGraphicsPort) {
      if (index < kGraphicsRegisterCount) {
        WriteGraphics(static_cast<GraphicsRegister>(index), value);
      }
    } else if (port == kSequencerPort) {
      WriteSequencer(static_cast<SequencerRegister>(index), value);
    }
  }

  // The derived fields as they stand, and as a full computation from the registers gives them:
  // the two are always equal (a test writes registers at random and compares).
  const DerivedRegisters& Derived() const { return derived_; }
  static DerivedRegisters Derive(const GraphicsRegisters& graphics, uint8_t map_mask);

  // --- Processor access to display memory ----------------------------------------------------
  // Read: loads the four latches; returns the byte of the read-map-select plane (read mode 0) or
  // the colour-compare result (read mode 1).
  uint8_t Read(uint32_t offset) {
    offset &= kPlaneBytes - 1;
    latches_ = memory_[offset];
    if (++accesses_ >= sync_at_) sync_fn_(sync_context_);
    if (derived_.read_mode == kReadMode0) {
      return static_cast<uint8_t>(latches_ >> derived_.read_shift);
    }
    return ColourCompareResult();
  }

  // Write: the write mode, function, bit mask and map mask decide what reaches the planes.
  void Write(uint32_t offset, uint8_t value) {
    offset &= kPlaneBytes - 1;
    Store(offset, WriteData(value));
    if (offset < kPageBytes) ++front_writes_;
    if (++accesses_ >= sync_at_) sync_fn_(sync_context_);
  }

  // `count` pairs of Read(from + i) and Write(to + i, value), one pair after the other, with the
  // same result, counters and sync points as those calls. The latch copy of write mode 1 runs as
  // a plain copy of the interleaved memory; other modes take the pairs one at a time.
  void ReadThenWrite(uint32_t from, uint32_t to, uint32_t count, uint8_t value);

  // `count` Writes of `value` to offset, offset + 1, ..., as a string store (REP STOSB) makes
  // them, with the same result, counters and sync points. No read comes between the writes, so
  // the latches and registers stay as they are and every write stores the same four bytes: the
  // run is a fill of the interleaved memory.
  void WriteRepeated(uint32_t offset, uint32_t count, uint8_t value);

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
  // Plane k's byte all ones where bit k of a plane set (or colour) is set. Bits 4 to 7 of the
  // plane sets and of the set/reset colour reach no plane. The multiplication moves bit k to bit
  // 8k (k + 7k), and the second one fills each byte from its lowest bit.
  static constexpr uint32_t ExpandPlanes(uint8_t planes) {
    return (((planes & kAllPlanes) * 0x00204081u) & 0x01010101u) * 0xFFu;
  }
  static constexpr uint8_t ReadShift(uint8_t read_map_select) {
    return static_cast<uint8_t>(8 * (read_map_select & 0x03));
  }
  static constexpr bool PlainWrite(const DerivedRegisters& d) {
    return d.write_mode == kWriteMode0 && d.rotate_count == 0 && d.function == RasterOp::Replace &&
           d.enable_set_reset_mask == 0;
  }
  uint8_t Rotate(uint8_t value) const {
    const uint8_t count = derived_.rotate_count;
    return static_cast<uint8_t>((value >> count) | (value << ((8 - count) & 7)));
  }
  uint32_t Combine(uint32_t data) const {
    switch (derived_.function) {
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
  // The four bytes a processor write of `value` gives the planes, before the map mask: they
  // depend on the value, the registers and the latches only.
  uint32_t WriteData(uint8_t value) const {
    const DerivedRegisters& d = derived_;
    if (d.plain_write) {
      return (value * 0x01010101u & d.bit_mask_expanded) | (latches_ & ~d.bit_mask_expanded);
    }
    switch (d.write_mode) {
      case kWriteMode0: {
        uint32_t rotated = Rotate(value) * 0x01010101u;
        uint32_t data =
            (rotated & ~d.enable_set_reset_mask) | (d.set_reset_expanded & d.enable_set_reset_mask);
        return (Combine(data) & d.bit_mask_expanded) | (latches_ & ~d.bit_mask_expanded);
      }
      case kWriteMode1:
        return latches_;
      case kWriteMode2: {
        uint32_t data = ExpandPlanes(value);
        return (Combine(data) & d.bit_mask_expanded) | (latches_ & ~d.bit_mask_expanded);
      }
      default: {
        // Write mode 3 (VGA): the rotated byte ANDed with the bit mask selects the pixels that
        // take the set/reset colour.
        uint32_t mask = (Rotate(value) & Graphics(GraphicsRegister::BitMask)) * 0x01010101u;
        return (Combine(d.set_reset_expanded) & mask) | (latches_ & ~mask);
      }
    }
  }
  // Stores the planes the map mask enables.
  void Store(uint32_t offset, uint32_t data) {
    uint32_t& cell = memory_[offset];
    cell = (cell & ~derived_.map_mask_expanded) | (data & derived_.map_mask_expanded);
  }
  // How many single accesses may go in bulk before the one that reaches the sync point, which
  // must be a real Read or Write so the sync function sees memory as the single calls leave it.
  uint64_t AccessesBeforeSync() const {
    return sync_at_ > accesses_ ? sync_at_ - accesses_ - 1 : 0;
  }
  uint8_t ColourCompareResult() const;

  std::vector<uint32_t> memory_;
  uint32_t latches_ = 0;
  // The registers change only through WriteGraphics, WriteSequencer and ResetForMode10h, and
  // each of them keeps derived_ equal to Derive(graphics_, map_mask_).
  GraphicsRegisters graphics_{};
  uint8_t map_mask_ = kAllPlanes;
  DerivedRegisters derived_;

  uint64_t accesses_ = 0;
  uint64_t front_writes_ = 0;
  uint64_t sync_at_ = UINT64_MAX;
  SyncFn sync_fn_ = nullptr;
  void* sync_context_ = nullptr;
};

}  // namespace vortelle::platform
