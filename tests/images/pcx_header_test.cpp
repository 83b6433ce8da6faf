#include "images/pcx_header.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace vortelle::images {
namespace {

// Every field set to a value no other field holds, so a field written at another's offset or with
// its bytes swapped shows both in the bytes and in the round trip.
PcxHeader DistinctHeader() {
  PcxHeader h;
  h.manufacturer = 0x0A;
  h.version = 0x05;
  h.encoding = 0x01;
  h.bits_per_pixel = 0x02;
  h.x_min = 0x0403;
  h.y_min = 0x0605;
  h.x_max = 0x0807;
  h.y_max = 0x0A09;
  h.horizontal_dpi = 0x0C0B;
  h.vertical_dpi = 0x0E0D;
  for (size_t i = 0; i < h.palette.size(); ++i) h.palette[i] = static_cast<uint8_t>(0x40 + i);
  h.reserved = 0x11;
  h.planes = 0x12;
  h.bytes_per_line = 0x1413;
  h.palette_info = 0x1615;
  h.screen_width = 0x1817;
  h.screen_height = 0x1A19;
  for (size_t i = 0; i < h.filler.size(); ++i) h.filler[i] = static_cast<uint8_t>(0x80 + i);
  return h;
}

TEST(PcxHeader, FieldsSitAtTheirFileOffsetsLittleEndianAndReadBack) {
  const PcxHeader header = DistinctHeader();
  const auto bytes = PcxHeaderBytes(header);
  struct Case {
    size_t offset;
    uint8_t value;
  };
  for (const Case& c :
       {Case{0, 0x0A}, Case{1, 0x05}, Case{2, 0x01}, Case{3, 0x02}, Case{4, 0x03}, Case{5, 0x04},
        Case{10, 0x09}, Case{11, 0x0A}, Case{12, 0x0B}, Case{16, 0x40}, Case{63, 0x6F},
        Case{64, 0x11}, Case{65, 0x12}, Case{66, 0x13}, Case{67, 0x14}, Case{68, 0x15},
        Case{72, 0x19}, Case{74, 0x80}, Case{127, 0xB5}}) {
    EXPECT_EQ(bytes[c.offset], c.value) << "offset " << c.offset;
  }
  EXPECT_EQ(ReadPcxHeader(bytes), header);
}

TEST(PcxHeader, BytesPastTheEndOfAShortFileReadAsZero) {
  const auto bytes = PcxHeaderBytes(DistinctHeader());
  // The file ends after the low byte of Ymax.
  const std::vector<uint8_t> file(bytes.begin(), bytes.begin() + 11);
  const PcxHeader header = ReadPcxHeader(file);
  EXPECT_EQ(header.x_max, 0x0807);
  EXPECT_EQ(header.y_max, 0x0009);
  EXPECT_EQ(header.planes, 0);
  EXPECT_EQ(header.bytes_per_line, 0);
  EXPECT_EQ(ReadPcxHeader({}), PcxHeader{});
}

}  // namespace
}  // namespace vortelle::images
