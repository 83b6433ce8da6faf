#include "images/pcx_writer.hpp"

#include <gtest/gtest.h>

#include "images/pcx_decoder.hpp"
#include "images/pcx_fixture.hpp"
#include "support/test_machine.hpp"

namespace vortelle {
namespace {

using images::ColourPicture;
using images::EncodePcx;

TEST(PcxWriter, WritesAFourPlaneHeaderWithEvenLinesAndThePalette) {
  std::vector<uint8_t> file = EncodePcx(testing::PatternPicture(321, 10)).value();
  ASSERT_GT(file.size(), 128u);
  EXPECT_EQ(file[0], 0x0A);
  EXPECT_EQ(file[2], 1);
  EXPECT_EQ(file[3], 1);
  EXPECT_EQ(file[8] | file[9] << 8, 320);  // Xmax
  EXPECT_EQ(file[10] | file[11] << 8, 9);  // Ymax
  EXPECT_EQ(file[65], 4);
  EXPECT_EQ(file[66] | file[67] << 8, 42);  // 321 pixels need 41 bytes, made even
  EXPECT_EQ(file[16 + 3 * 9], 0x55);        // colour 9 is 5555FF
  EXPECT_EQ(file[18 + 3 * 9], 0xFF);
}

// Reads the data back the way every PCX reader does, plane line by plane line: no run may cross
// the end of a line and no byte from C0h up may stand alone, so readers that take C0h as an empty
// run agree with the player.
TEST(PcxWriter, RunsStayWithinPlaneLinesAndHighBytesAreAlwaysRuns) {
  ColourPicture picture{64, 3, std::vector<uint8_t>(64 * 3, 15)};  // all bytes FFh: long runs
  for (int x = 0; x < 64; x += 3) picture.colours[static_cast<size_t>(64 + x)] = 0;
  std::vector<uint8_t> file = EncodePcx(picture).value();
  const size_t line = 8;
  size_t in_line = 0;
  for (size_t i = 128; i < file.size();) {
    ASSERT_NE(file[i], 0xC0) << i;
    size_t n = 1;
    if (file[i] > 0xC0) {
      n = file[i] - 0xC0u;
      i += 2;
    } else {
      i += 1;
    }
    in_line += n;
    ASSERT_LE(in_line, line) << i;
    if (in_line == line) in_line = 0;
  }
  EXPECT_EQ(in_line, 0u);
}

TEST(PcxWriter, PicturesComeBackFromTheDecoderPixelForPixel) {
  for (auto [w, h] : {std::pair{640, 350}, {1, 1}, {100, 37}}) {
    testing::TestMachine t;
    ColourPicture picture = testing::PatternPicture(w, h, 3);
    images::DecodePcx(t.machine.video(), EncodePcx(picture).value(), platform::kBackPage);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        ASSERT_EQ(t.machine.video().PixelColour(platform::kBackPage, x, y),
                  picture.colours[static_cast<size_t>(y * w + x)])
            << w << "x" << h << " at " << x << "," << y;
      }
    }
  }
}

TEST(PcxWriter, RefusesPicturesItCannotEncode) {
  auto too_wide = EncodePcx({641, 1, std::vector<uint8_t>(641)});
  ASSERT_FALSE(too_wide.ok());
  EXPECT_NE(too_wide.error().message, "");
  EXPECT_FALSE(EncodePcx({0, 0, {}}).ok());
  EXPECT_FALSE(EncodePcx({2, 2, {0, 1, 2}}).ok());
  auto bad_colour = EncodePcx({2, 1, {0, 16}});
  ASSERT_FALSE(bad_colour.ok());
  EXPECT_NE(bad_colour.error().message.find("15"), std::string::npos);
}

}  // namespace
}  // namespace vortelle
