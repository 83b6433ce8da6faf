#include "images/pcx_decoder.hpp"

#include "images/pcx_header.hpp"
#include "platform/graphics_registers.hpp"

namespace vortelle::images {

namespace {

using platform::GraphicsRegister;
using platform::kAllBits;
using platform::kAllPlanes;
using platform::kBytesPerRow;
using platform::kFunctionReplace;
using platform::kNoPlanes;
using platform::kPageBytes;
using platform::kWriteMode0;
using platform::ResetGraphicsController;
using platform::SetMapMask;
using platform::VideoAdapter;

// Bytes up to C0h stand for themselves; C1h to FFh repeat the next byte (byte - C0h) times.
constexpr uint8_t kLargestLiteral = 0xC0;

// The decoder's state while it runs: where the next byte goes and which plane line it belongs to.
class PlaneWriter {
 public:
  PlaneWriter(VideoAdapter& video, uint16_t page, uint16_t x_min, uint16_t y_min, uint16_t y_max,
              uint8_t planes, uint16_t bytes_per_line)
      : video_(video),
        page_start_(platform::PageOffset(page)),
        destination_(x_min),
        // The count is 16 bits wide, so a line of 0 bytes ends only after 65,536 of them.
        line_bytes_(bytes_per_line == 0 ? 0x10000u : bytes_per_line),
        // The shifted bit is kept to 8 bits, so eight or more planes stop at mask 0.
        stop_mask_(planes < 8 ? static_cast<uint8_t>(1u << planes) : 0),
        row_(y_min),
        y_max_(y_max) {
    SetMapMask(video_, plane_mask_);
  }

  bool finished() const { return finished_; }

  // Writes one byte at the destination and moves on; a completed plane line selects the next
  // plane, a completed row the next row.
  void Output(uint8_t value) {
    if (destination_ < kPageBytes) video_.Write(page_start_ + destination_, value);
    ++destination_;
    if (++count_ != line_bytes_) return;

    destination_ -= line_bytes_;
    count_ = 0;
    plane_mask_ = static_cast<uint8_t>(plane_mask_ << 1);
    if (plane_mask_ == stop_mask_) {
      plane_mask_ = 1;
      destination_ += kBytesPerRow;
      ++row_;
      // The row counter is 16 bits wide: past FFFFh it wraps to 0, which is never beyond Ymax,
      // so the page's end has to stop such a header.
      if (row_ > y_max_ || destination_ >= kPageBytes) {
        finished_ = true;
        return;
      }
    } else if (plane_mask_ == 0) {
      // With no planes per row the mask runs out before it meets the stop mask: no row can ever
      // complete and no further byte can reach a plane.
      finished_ = true;
      return;
    }
    SetMapMask(video_, plane_mask_);
  }

 private:
  VideoAdapter& video_;
  uint32_t page_start_;
  uint32_t destination_;
  uint32_t count_ = 0;
  uint32_t line_bytes_;
  uint8_t plane_mask_ = 1;
  uint8_t stop_mask_;
  uint16_t row_;
  uint16_t y_max_;
  bool finished_ = false;
};

}  // namespace

void DecodePcx(VideoAdapter& video, std::span<const uint8_t> source, uint16_t page) {
  // Header bytes beyond the end of a short file read as zero, as the zero-filled slot would give.
  const PcxHeader header = ReadPcxHeader(source);
  if (header.encoding != kPcxRunLengthEncoded) {
    SetMapMask(video, kAllPlanes);
    return;
  }

  // Write mode 0 with the bit mask open and no set/reset: each byte the processor writes replaces
  // the eight pixels of the one plane the map mask enables, without a read of display memory.
  // These are the registers ResetGraphicsController writes, in the decoder's own order (mode
  // before bit mask); each routine keeps the sequence it is known to program.
  SetMapMask(video, kAllPlanes);
  video.WriteGraphics(GraphicsRegister::EnableSetReset, kNoPlanes);
  video.WriteGraphics(GraphicsRegister::ColourCompare, 0x00);
  video.WriteGraphics(GraphicsRegister::DataRotate, kFunctionReplace);
  video.WriteGraphics(GraphicsRegister::Mode, kWriteMode0);
  video.WriteGraphics(GraphicsRegister::BitMask, kAllBits);
  video.WriteGraphics(GraphicsRegister::ColourDontCare, kAllPlanes);

  PlaneWriter writer(video, page, header.x_min, header.y_min, header.y_max, header.planes,
                     header.bytes_per_line);
  // A picture that starts beyond the page has nothing to draw.
  size_t position = header.x_min < kPageBytes ? kPcxHeaderBytes : source.size();
  // Data that ends early ends the picture: nothing past the source is read.
  while (!writer.finished() && position < source.size()) {
    uint8_t item = source[position++];
    if (item <= kLargestLiteral) {
      writer.Output(item);
      continue;
    }
    if (position >= source.size()) break;
    uint8_t value = source[position++];
    for (int n = item - kLargestLiteral; n > 0 && !writer.finished(); --n) writer.Output(value);
  }
  SetMapMask(video, kAllPlanes);
}

void SendSlot(VideoAdapter& video, const SlotTable& slots, int16_t slot) {
  if (slot >= 1 && slot <= SlotTable::kSlots) {
    DecodePcx(video, slots.slot(slot).bytes(), platform::kBackPage);
  }
  ResetGraphicsController(video);
}

}  // namespace vortelle::images
