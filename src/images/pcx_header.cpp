/*
 * Moves a PCX header between its 128 file bytes and the PcxHeader struct, field by field, in
 * little-endian order. A single field list, ForEachField, drives both directions. ReadPcxHeader
 * hands it a Reader that fills each field from the span, and PcxHeaderBytes hands it a Writer that
 * stores each field into a zero-initialised array. A field added to the list is therefore read and
 * written alike.
 */
#include "images/pcx_header.hpp"

namespace vortelle::images {

namespace {

// Calls visit(offset, field) for every field of the header, so reading and writing share one
// list of the fields and take their offsets from the struct that mirrors the file.
template <typename Header, typename Visit>
void ForEachField(Header& h, Visit visit) {
  // The template takes a const header for writing and a mutable one for reading. The Reader
  // overloads need mutable fields, while the Writer's take them by value or by const reference.
  visit(offsetof(PcxHeader, manufacturer), h.manufacturer);
  visit(offsetof(PcxHeader, version), h.version);
  visit(offsetof(PcxHeader, encoding), h.encoding);
  visit(offsetof(PcxHeader, bits_per_pixel), h.bits_per_pixel);
  visit(offsetof(PcxHeader, x_min), h.x_min);
  visit(offsetof(PcxHeader, y_min), h.y_min);
  visit(offsetof(PcxHeader, x_max), h.x_max);
  visit(offsetof(PcxHeader, y_max), h.y_max);
  visit(offsetof(PcxHeader, horizontal_dpi), h.horizontal_dpi);
  visit(offsetof(PcxHeader, vertical_dpi), h.vertical_dpi);
  visit(offsetof(PcxHeader, palette), h.palette);
  visit(offsetof(PcxHeader, reserved), h.reserved);
  visit(offsetof(PcxHeader, planes), h.planes);
  visit(offsetof(PcxHeader, bytes_per_line), h.bytes_per_line);
  visit(offsetof(PcxHeader, palette_info), h.palette_info);
  visit(offsetof(PcxHeader, screen_width), h.screen_width);
  visit(offsetof(PcxHeader, screen_height), h.screen_height);
  visit(offsetof(PcxHeader, filler), h.filler);
}

class Reader {
 public:
  explicit Reader(std::span<const uint8_t> file) : file_(file) {}
  void operator()(size_t offset, uint8_t& field) const { field = Byte(offset); }
  void operator()(size_t offset, uint16_t& field) const {
    // Low byte first: bytes 80h 02h at the offset give 0280h, which is 640.
    field = static_cast<uint16_t>(Byte(offset) | Byte(offset + 1) << 8);
  }
  template <size_t N>
  void operator()(size_t offset, std::array<uint8_t, N>& field) const {
    for (size_t i = 0; i < N; ++i) field[i] = Byte(offset + i);
  }

 private:
  // Offsets past the span's end give 0, so a file shorter than 128 bytes, or an empty one, still
  // yields a header.
  uint8_t Byte(size_t offset) const { return offset < file_.size() ? file_[offset] : 0; }
  std::span<const uint8_t> file_;
};

class Writer {
 public:
  explicit Writer(std::array<uint8_t, kPcxHeaderBytes>& bytes) : bytes_(bytes) {}
  // Every offset comes from the field list and, with the layout pinned by the static_asserts on
  // PcxHeader, lies inside the 128-byte array.
  void operator()(size_t offset, uint8_t field) const { bytes_[offset] = field; }
  void operator()(size_t offset, uint16_t field) const {
    bytes_[offset] = static_cast<uint8_t>(field & 0xFF);
    bytes_[offset + 1] = static_cast<uint8_t>(field >> 8);
  }
  template <size_t N>
  void operator()(size_t offset, const std::array<uint8_t, N>& field) const {
    for (size_t i = 0; i < N; ++i) bytes_[offset + i] = field[i];
  }

 private:
  std::array<uint8_t, kPcxHeaderBytes>& bytes_;
};

}  // namespace

PcxHeader ReadPcxHeader(std::span<const uint8_t> file) {
  PcxHeader header;
  ForEachField(header, Reader(file));
  return header;
}

std::array<uint8_t, kPcxHeaderBytes> PcxHeaderBytes(const PcxHeader& header) {
  std::array<uint8_t, kPcxHeaderBytes> bytes{};
  ForEachField(header, Writer(bytes));
  return bytes;
}

}  // namespace vortelle::images
