// Reading a picture's size from its header, before any decoder sees the file.

#include "lib/picture_header.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vortelle {
namespace {

using tools::PictureFormat;

// One header to read: the bytes given to ReadPictureHeader and the format, width and height it
// must report, with `name` shown by SCOPED_TRACE when a check fails.
struct HeaderCase {
  const char* name;
  std::vector<uint8_t> bytes;
  PictureFormat format;
  uint64_t width, height;
};

// Builds a fresh list on each call, so both tests work on their own copies; the second test cuts
// every case here to each shorter length.
std::vector<HeaderCase> Cases() {
  return {
      {"jpeg, after a comment and a fill byte",
       {0xFF, 0xD8, 0xFF, 0xFE, 0,    4,    'h',  'i', 0xFF, 0xFF, 0xC2,
        0,    11,   8,    0x01, 0x5E, 0x02, 0x80, 1,   1,    0x11, 0},
       PictureFormat::Jpeg,
       640,
       350},
      {"gif, past its colour table and an extension",
       {'G', 'I',  'F',  '8', '7', 'a', 10, 0,    10, 0, 0x80, 0, 0,  0, 0, 0, 1, 1,
        1,   0x21, 0xFE, 2,   'h', 'i', 0,  0x2C, 4,  0, 0,    0, 20, 0, 5, 0, 0},
       PictureFormat::Gif,
       24,
       10},
      {"bmp of the old kind",
       {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 26, 0, 0, 0, 12, 0, 0, 0, 0x80, 2, 0x5E, 1, 1, 0, 24, 0},
       PictureFormat::Bmp,
       640,
       350},
      {"webp, lossless",
       {'R', 'I', 'F', 'F', 0, 0, 0, 0,    'W',  'E',  'B',  'P', 'V',
        'P', '8', 'L', 0,   0, 0, 0, 0x2F, 0x7F, 0x42, 0x57, 0},
       PictureFormat::WebP,
       640,
       350},
      {"pcx",
       [] {
         // A 128-byte block of zeros with a few bytes set, built in a lambda so the zeros need not
         // be spelled out in a brace list.
         std::vector<uint8_t> b(128, 0);
         b[0] = 0x0A, b[1] = 5, b[2] = 1, b[8] = 0x7F, b[9] = 2, b[10] = 0x5D, b[11] = 1;
         return b;
       }(),
       PictureFormat::Pcx, 640, 350},
      {"pnm, with a comment",
       {'P', '5', '\n', '#', ' ', '1', '\n', '6', '4', '0', ' ', '3', '5', '0', '\n'},
       PictureFormat::Pnm,
       640,
       350},
  };
}

TEST(ReadPictureHeader, ReadsTheSizeOfEachFormat) {
  for (const HeaderCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    auto header = tools::ReadPictureHeader(c.bytes);
    // ASSERT ends the whole test on the first unreadable case, so later cases go unchecked until
    // it passes.
    ASSERT_TRUE(header) << header.error().message;
    EXPECT_EQ(header->format, c.format);
    EXPECT_EQ(header->width, c.width);
    EXPECT_EQ(header->height, c.height);
  }
}

// A file cut short anywhere gives a size or a message, never a read past its end (the sanitizer
// builds watch that); a file of no known format says which formats the tool reads.
TEST(ReadPictureHeader, TruncatedAndUnknownFilesFailCleanly) {
  for (const HeaderCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    // Every proper prefix is tried, from the empty file up to one byte short; the whole file is
    // left to the test above.
    for (size_t length = 0; length < c.bytes.size(); ++length) {
      const std::vector<uint8_t> cut(c.bytes.begin(), c.bytes.begin() + length);
      auto header = tools::ReadPictureHeader(cut);
      // A cut file may still yield a size, so only a failure is checked, and then only for a
      // non-empty message.
      if (!header) {
        EXPECT_FALSE(header.error().message.empty()) << length;
      }
    }
  }
  // Bytes of no format in the list below: the read must fail and its message must list the formats
  // read.
  const std::vector<uint8_t> tiff = {'I', 'I', '*', 0, 8, 0, 0, 0};
  auto header = tools::ReadPictureHeader(tiff);
  ASSERT_FALSE(header);
  // The check looks for this exact text, so rewording or reordering the formats in the message
  // breaks it.
  EXPECT_NE(header.error().message.find("PNG, JPEG, GIF, BMP, WebP, PCX or PNM"),
            std::string::npos);
}

}  // namespace
}  // namespace vortelle
