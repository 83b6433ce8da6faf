#include "hosts/screenshot.hpp"

#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "draw/border.hpp"
#include "gfx/primitives.hpp"
#include "platform/palette.hpp"
#include "support/test_machine.hpp"

namespace vortelle {
namespace {

namespace fs = std::filesystem;
using platform::kScreenHeight;
using platform::kScreenWidth;

// What a PNG reader sees in the file.
struct DecodedPng {
  bool ok = false;
  png_uint_32 width = 0, height = 0;
  int bit_depth = 0, colour_type = 0;
  std::vector<png_color> palette;
  png_uint_32 phys_x = 0, phys_y = 0;
  int phys_unit = -1;
  std::vector<uint8_t> indexes;  // one byte a pixel
};

// Plain locals only, so that libpng's longjmp on a broken file skips no destructor; the result
// lives in the caller.
void ReadPng(std::FILE* in, DecodedPng* out) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return;
  }
  png_init_io(png, in);
  png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  int interlace = 0, compression = 0, filter = 0;
  png_get_IHDR(png, info, &out->width, &out->height, &out->bit_depth, &out->colour_type, &interlace,
               &compression, &filter);
  png_colorp palette = nullptr;
  int entries = 0;
  if (png_get_PLTE(png, info, &palette, &entries)) out->palette.assign(palette, palette + entries);
  png_get_pHYs(png, info, &out->phys_x, &out->phys_y, &out->phys_unit);
  png_bytepp rows = png_get_rows(png, info);
  out->indexes.resize(static_cast<size_t>(out->width) * out->height);
  // Indexes packed two a byte, the left pixel in the high nibble.
  for (png_uint_32 y = 0; y < out->height && out->bit_depth == 4; ++y) {
    for (png_uint_32 x = 0; x < out->width; ++x) {
      int shift = x % 2 == 0 ? 4 : 0;
      out->indexes[y * out->width + x] = static_cast<uint8_t>((rows[y][x / 2] >> shift) & 0x0F);
    }
  }
  out->ok = true;
  png_destroy_read_struct(&png, &info, nullptr);
}

DecodedPng Decode(const fs::path& file) {
  DecodedPng decoded;
  std::FILE* in = std::fopen(file.c_str(), "rb");
  if (in == nullptr) return decoded;
  ReadPng(in, &decoded);
  std::fclose(in);
  return decoded;
}

fs::path TempFile(const std::string& name) { return fs::path(::testing::TempDir()) / name; }

TEST(Screenshot, WritesThePageAsAPaletteImageWithTheScreenAspect) {
  testing::TestMachine t;
  auto& video = t.machine.video();
  // Every colour in a band, a border, a diagonal: enough for a person to judge the picture too.
  for (int16_t c = 0; c < 16; ++c) {
    gfx::FillBox(video, static_cast<int16_t>(40 * c), 40, static_cast<int16_t>(40 * c + 39), 309,
                 c);
  }
  draw::DrawBorder(video, 4);
  gfx::PlotLine(video, 0, 0, 639, 349, 15);
  video.SetPixelColour(platform::kBackPage, 1, 1, 9);  // must not leak into the front page shot

  fs::path file = TempFile("screenshot_front.png");
  auto written = hosts::WritePagePng(video, platform::kFrontPage, file);
  ASSERT_TRUE(written) << written.error().message;
  DecodedPng png = Decode(file);
  ASSERT_TRUE(png.ok);
  EXPECT_EQ(png.width, static_cast<png_uint_32>(kScreenWidth));
  EXPECT_EQ(png.height, static_cast<png_uint_32>(kScreenHeight));
  EXPECT_EQ(png.colour_type, PNG_COLOR_TYPE_PALETTE);
  EXPECT_EQ(png.bit_depth, 4);
  ASSERT_EQ(png.palette.size(), 16u);
  for (size_t i = 0; i < 16; ++i) {
    EXPECT_EQ(png.palette[i].red, platform::kPalette[i].r) << i;
    EXPECT_EQ(png.palette[i].green, platform::kPalette[i].g) << i;
    EXPECT_EQ(png.palette[i].blue, platform::kPalette[i].b) << i;
  }
  // Pixels 35 units wide for 48 high: 640 x 350 fills a 4:3 screen.
  EXPECT_EQ(png.phys_x, 48u);
  EXPECT_EQ(png.phys_y, 35u);
  EXPECT_EQ(png.phys_unit, PNG_RESOLUTION_UNKNOWN);
  EXPECT_EQ(png.indexes, video.PageColours(platform::kFrontPage));
  EXPECT_EQ(png.indexes[300], 4);  // (300, 0): the border

  if (const char* keep = std::getenv("VORTELLE_KEEP_SCREENSHOTS")) {
    fs::copy_file(file, fs::path(keep) / file.filename(), fs::copy_options::overwrite_existing);
  }
  fs::remove(file);
}

TEST(Screenshot, ReportsAFileThatCannotBeWritten) {
  testing::TestMachine t;
  fs::path file = TempFile("no_such_directory") / "shot.png";
  auto written = hosts::WritePagePng(t.machine.video(), platform::kFrontPage, file);
  ASSERT_FALSE(written);
  const std::string& error = written.error().message;
  EXPECT_NE(error.find("shot.png"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(file));
}

}  // namespace
}  // namespace vortelle
