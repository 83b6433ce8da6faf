// The vortelle-pcx tool, run as a program on pictures written here.

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <webp/encode.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "images/pcx_decoder.hpp"
#include "images/pcx_fixture.hpp"
#include "platform/palette.hpp"
#include "support/temp_directory.hpp"
#include "support/test_machine.hpp"
#include "tools/tool_run.hpp"

namespace vortelle {
namespace {

namespace fs = std::filesystem;
using testing::ToolRun;

const fs::path kTool = testing::ToolPath("vortelle-pcx");

void WritePng(const fs::path& path, int width, int height, uint32_t format,
              const std::vector<uint8_t>& pixels) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<uint32_t>(width);
  image.height = static_cast<uint32_t>(height);
  image.format = format;
  ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr))
      << image.message;
}

// A picture of palette colours, RGB bytes row by row.
std::vector<uint8_t> PaletteRgb(int width, int height, const std::function<int(int, int)>& colour) {
  std::vector<uint8_t> rgb;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const auto& p = platform::kPalette[static_cast<size_t>(colour(x, y))];
      rgb.insert(rgb.end(), {p.r, p.g, p.b});
    }
  }
  return rgb;
}

// The colour numbers of a PNG that holds palette colours only.
std::vector<uint8_t> PngColours(const fs::path& path, int* width = nullptr, int* height = nullptr) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  EXPECT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << image.message;
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  EXPECT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) << image.message;
  if (width != nullptr) *width = static_cast<int>(image.width);
  if (height != nullptr) *height = static_cast<int>(image.height);
  std::vector<uint8_t> colours;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
    int found = -1;
    for (size_t c = 0; c < platform::kPalette.size(); ++c) {
      const auto& p = platform::kPalette[c];
      if (p.r == rgb[i] && p.g == rgb[i + 1] && p.b == rgb[i + 2]) found = static_cast<int>(c);
    }
    EXPECT_GE(found, 0) << "a colour outside the palette at pixel " << i / 3;
    colours.push_back(static_cast<uint8_t>(found));
  }
  return colours;
}

// The converted picture as the player shows it: colour numbers of the back page after SEND.
std::vector<uint8_t> Shown(const fs::path& pcx) {
  std::vector<uint8_t> file = testing::ReadBytes(pcx);
  EXPECT_LE(file.size(), 65'533u);
  testing::TestMachine t;
  images::DecodePcx(t.machine.video(), file, platform::kBackPage);
  return t.machine.video().PageColours(platform::kBackPage);
}

uint8_t At(const std::vector<uint8_t>& screen, int x, int y) {
  return screen[static_cast<size_t>(y) * 640 + static_cast<size_t>(x)];
}

double LinearBrightness(const std::vector<uint8_t>& screen) {
  auto linear = [](uint8_t v) {
    double s = v / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  double sum = 0;
  for (uint8_t c : screen) {
    const auto& p = platform::kPalette[c];
    sum += 0.2126 * linear(p.r) + 0.7152 * linear(p.g) + 0.0722 * linear(p.b);
  }
  return sum / static_cast<double>(screen.size());
}

class VortellePcx : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kTool)) GTEST_SKIP() << "the tool is not built: " << kTool;
  }
  ToolRun Run(const std::vector<std::string>& arguments) {
    return testing::RunProgram(dir.path(), kTool, arguments);
  }
  fs::path Path(const std::string& name) const { return dir.path() / name; }
  testing::TempDirectory dir;
};

TEST_F(VortellePcx, PaletteColoursStayExactWhenThePictureGrows) {
  // 320 x 175, the display's own shape, four quadrants in colours 1, 14, 4 and 15: each covers
  // a quarter of the screen.
  const int colours[4] = {1, 14, 4, 15};
  WritePng(Path("in.png"), 320, 175, PNG_FORMAT_RGB,
           PaletteRgb(320, 175, [&](int x, int y) { return colours[(y >= 88) * 2 + (x >= 160)]; }));
  ToolRun run = Run({Path("in.png"), Path("OUT.PCX")});
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  std::vector<uint8_t> shown = Shown(Path("OUT.PCX"));
  for (int y = 0; y < 350; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (std::abs(x - 320) < 3 || std::abs(y - 176) < 4) continue;  // the blended seams
      ASSERT_EQ(At(shown, x, y), colours[(y >= 176) * 2 + (x >= 320)]) << x << "," << y;
    }
  }
}

// Every way of mixing the 16 colours keeps the brightness of a grey between the palette's
// greys; the 16-bit linear PNG also checks that libpng's gamma handling stays in the path.
TEST_F(VortellePcx, DitheringKeepsTheBrightnessOfAFlatGrey) {
  const uint16_t level = 0x9000;  // linear value
  std::vector<uint8_t> bytes(1000 * 750 * 2);
  for (size_t i = 0; i < bytes.size(); i += 2) std::memcpy(&bytes[i], &level, 2);
  WritePng(Path("grey.png"), 1000, 750, PNG_FORMAT_LINEAR_Y, bytes);
  for (const char* dither : {"fs", "ordered"}) {
    ToolRun run = Run({"--dither", dither, Path("grey.png"), Path("GREY.PCX")});
    ASSERT_EQ(run.exit_code, 0) << dither << ": " << run.errors;
    EXPECT_NEAR(LinearBrightness(Shown(Path("GREY.PCX"))), level / 65535.0, 0.03) << dither;
  }
  // Without dithering the whole screen takes the one nearest colour.
  ToolRun plain = Run({"--dither", "none", Path("grey.png"), Path("GREY.PCX")});
  ASSERT_EQ(plain.exit_code, 0) << plain.errors;
  const std::vector<uint8_t> shown = Shown(Path("GREY.PCX"));
  EXPECT_EQ(std::count(shown.begin(), shown.end(), shown[0]), 640 * 350);
}

TEST_F(VortellePcx, OrderedDitheringRepeatsEveryEightPixels) {
  // A smooth ramp in sRGB: the pattern of one place recurs eight pixels on, where error
  // diffusion would wander; that is what keeps the run-length encoding short.
  WritePng(Path("ramp.png"), 640, 480, PNG_FORMAT_RGB, [] {
    std::vector<uint8_t> rgb;
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) {
        const auto v = static_cast<uint8_t>(y * 255 / 479);
        rgb.insert(rgb.end(), {v, v, v});
      }
    }
    return rgb;
  }());
  ASSERT_EQ(Run({"--dither", "ordered", Path("ramp.png"), Path("ORDERED.PCX")}).exit_code, 0);
  ASSERT_EQ(Run({Path("ramp.png"), Path("FS.PCX")}).exit_code, 0);
  const std::vector<uint8_t> shown = Shown(Path("ORDERED.PCX"));
  for (int y = 0; y < 350; ++y) {
    for (int x = 0; x + 8 < 640; ++x)
      ASSERT_EQ(At(shown, x, y), At(shown, x + 8, y)) << x << "," << y;
  }
  EXPECT_LT(fs::file_size(Path("ORDERED.PCX")), fs::file_size(Path("FS.PCX")));
}

// Muted green grass with fine texture, as a photograph has it: full diffusion of it is far over
// a slot's size. The default diffusion fits it, and the grass stays green in every part of the
// screen, as bright as it was (the weakened dithering of old turned it flat grey).
TEST_F(VortellePcx, TheDefaultFitsATexturedPhotographAndKeepsItsColours) {
  uint32_t noise = 7;
  std::vector<uint8_t> rgb;
  for (int i = 0; i < 800 * 600; ++i) {
    noise = noise * 1103515245u + 12345u;
    const int grain = static_cast<int>((noise >> 16) % 81) - 40;
    rgb.insert(rgb.end(), {static_cast<uint8_t>(96 + grain / 2), static_cast<uint8_t>(128 + grain),
                           static_cast<uint8_t>(64 + grain / 2)});
  }
  WritePng(Path("grass.png"), 800, 600, PNG_FORMAT_RGB, rgb);
  ToolRun fs_run = Run({"--dither", "fs", Path("grass.png"), Path("FS.PCX")});
  ASSERT_EQ(fs_run.exit_code, 0) << fs_run.errors;
  EXPECT_NE(fs_run.errors.find("fitted"), std::string::npos) << fs_run.errors;
  ToolRun run = Run({Path("grass.png"), Path("GRASS.PCX")});
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  EXPECT_LE(fs::file_size(Path("GRASS.PCX")), 65'533u);
  EXPECT_EQ(testing::ReadBytes(Path("GRASS.PCX")), testing::ReadBytes(Path("FS.PCX")));

  // Each 64 x 50 block, in linear light, against the source's mean colour.
  auto linear = [](double v) {
    v /= 255;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  const std::array<double, 3> want = {linear(96), linear(128), linear(64)};
  const std::vector<uint8_t> shown = Shown(Path("GRASS.PCX"));
  for (int by = 0; by < 7; ++by) {
    for (int bx = 0; bx < 10; ++bx) {
      std::array<double, 3> sum{};
      for (int y = by * 50; y < by * 50 + 50; ++y) {
        for (int x = bx * 64; x < bx * 64 + 64; ++x) {
          const auto& p = platform::kPalette[At(shown, x, y)];
          sum[0] += linear(p.r);
          sum[1] += linear(p.g);
          sum[2] += linear(p.b);
        }
      }
      for (size_t c = 0; c < 3; ++c) {
        EXPECT_NEAR(sum[c] / (64 * 50), want[c], 0.3 * want[c]) << bx << "," << by << " " << c;
      }
    }
  }
}

TEST_F(VortellePcx, TransparencyGoesOverBlack) {
  std::vector<uint8_t> rgba(64 * 64 * 4, 0xFF);
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 0;
  WritePng(Path("clear.png"), 64, 64, PNG_FORMAT_RGBA, rgba);
  ToolRun run = Run({Path("clear.png"), Path("CLEAR.PCX")});
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  for (uint8_t c : Shown(Path("CLEAR.PCX"))) ASSERT_EQ(c, 0);
}

// --- Other formats ----------------------------------------------------------------------------

using PictureWriter = std::function<void(const fs::path&, int, int, const std::vector<uint8_t>&)>;

void WriteWithSdl(const fs::path& path, int width, int height, const std::vector<uint8_t>& rgb,
                  bool jpeg) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint8_t*>(rgb.data()), width, height, 24, width * 3, SDL_PIXELFORMAT_RGB24);
  ASSERT_NE(surface, nullptr) << SDL_GetError();
  const int result =
      jpeg ? IMG_SaveJPG(surface, path.c_str(), 95) : SDL_SaveBMP(surface, path.c_str());
  SDL_FreeSurface(surface);
  IMG_Quit();
  ASSERT_EQ(result, 0) << SDL_GetError();
}

void WriteGif(const fs::path& path, int width, int height, const std::vector<uint8_t>& rgb) {
  int error = 0;
  GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
  ASSERT_NE(gif, nullptr) << GifErrorString(error);
  ColorMapObject* map = GifMakeMapObject(16, nullptr);
  for (size_t i = 0; i < 16; ++i) {
    map->Colors[i] = {platform::kPalette[i].r, platform::kPalette[i].g, platform::kPalette[i].b};
  }
  EGifSetGifVersion(gif, true);
  ASSERT_EQ(EGifPutScreenDesc(gif, width, height, 4, 0, map), GIF_OK);
  ASSERT_EQ(EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr), GIF_OK);
  std::vector<GifPixelType> line(static_cast<size_t>(width));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
      for (size_t c = 0; c < 16; ++c) {
        const auto& q = platform::kPalette[c];
        if (q.r == p[0] && q.g == p[1] && q.b == p[2]) line[static_cast<size_t>(x)] = c;
      }
    }
    ASSERT_EQ(EGifPutLine(gif, line.data(), width), GIF_OK);
  }
  GifFreeMapObject(map);
  ASSERT_EQ(EGifCloseFile(gif, &error), GIF_OK);
}

void WriteWebp(const fs::path& path, int width, int height, const std::vector<uint8_t>& rgb) {
  uint8_t* output = nullptr;
  const size_t size = WebPEncodeLosslessRGB(rgb.data(), width, height, width * 3, &output);
  ASSERT_GT(size, 0u);
  testing::WriteFile(path, std::span<const uint8_t>(output, size));
  WebPFree(output);
}

struct FormatCase {
  const char* name;
  PictureWriter write;
};

// A 4:3 picture of three bands in palette colours, in each format: the screen shows the same
// bands, whatever the format. Without dithering, as error diffusion would rightly turn JPEG's
// small colour errors into a sparse dot or two.
TEST_F(VortellePcx, ReadsJpegGifBmpAndWebp) {
  const std::vector<FormatCase> cases = {
      {"jpeg", [](auto p, int w, int h, auto& rgb) { WriteWithSdl(p, w, h, rgb, true); }},
      {"bmp", [](auto p, int w, int h, auto& rgb) { WriteWithSdl(p, w, h, rgb, false); }},
      {"gif", WriteGif},
      {"webp", WriteWebp},
  };
  const int bands[3] = {10, 1, 14};
  const std::vector<uint8_t> rgb =
      PaletteRgb(160, 120, [&](int, int y) { return bands[y * 3 / 120]; });
  for (const FormatCase& format : cases) {
    SCOPED_TRACE(format.name);
    const fs::path in = Path(std::string("in.") + format.name);
    format.write(in, 160, 120, rgb);
    ToolRun run = Run({"--dither", "none", in, Path("OUT.PCX")});
    ASSERT_EQ(run.exit_code, 0) << run.errors;
    const std::vector<uint8_t> shown = Shown(Path("OUT.PCX"));
    for (int y = 0; y < 350; ++y) {
      if (std::abs(y - 117) < 4 || std::abs(y - 233) < 4) continue;  // the blended seams
      for (int x = 0; x < 640; ++x) ASSERT_EQ(At(shown, x, y), bands[y * 3 / 350]) << x << "," << y;
    }
  }
}

// --- Pictures that are not 4:3 ----------------------------------------------------------------

struct FramingCase {
  const char* option;
  int width, height;  // of the picture
  // Points of the screen and the colour each must show: 0 for a black bar, 4 for the picture's
  // red edges, 15 for its white middle.
  std::vector<std::array<int, 3>> expected;
};

TEST_F(VortellePcx, FitFillAndStretchPlaceAPictureOfAnotherShape) {
  // A 2:1 picture: red edges of a sixth of its width each, white between. Fitted whole, it is
  // 233 lines high on the 4:3 screen, rows 58 to 290; cropped to 4:3, its red edges are gone.
  // A 1:2 picture fitted is 240 pixels wide, columns 200 to 439.
  const std::vector<FramingCase> cases = {
      {"--fit",
       200,
       100,
       {{320, 20, 0},
        {320, 330, 0},
        {320, 175, 15},
        {40, 175, 4},
        {600, 175, 4},
        {320, 60, 15},
        {320, 288, 15}}},
      {"--fill", 200, 100, {{2, 175, 15}, {637, 175, 15}, {320, 2, 15}, {320, 347, 15}}},
      {"--stretch", 200, 100, {{40, 2, 4}, {600, 347, 4}, {320, 2, 15}}},
      {"--fit",
       100,
       200,
       {{100, 175, 0}, {540, 175, 0}, {320, 2, 15}, {320, 347, 15}, {202, 175, 4}, {437, 175, 4}}},
      {"--fill", 100, 200, {{2, 175, 4}, {637, 175, 4}, {320, 2, 15}}},
  };
  for (const FramingCase& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " " + std::to_string(c.width) + "x" +
                 std::to_string(c.height));
    WritePng(Path("in.png"), c.width, c.height, PNG_FORMAT_RGB,
             PaletteRgb(c.width, c.height, [&](int x, int) {
               return x < c.width / 6 || x >= c.width - c.width / 6 ? 4 : 15;
             }));
    ToolRun run = Run({c.option, Path("in.png"), Path("OUT.PCX")});
    ASSERT_EQ(run.exit_code, 0) << run.errors;
    const std::vector<uint8_t> shown = Shown(Path("OUT.PCX"));
    for (const auto& [x, y, colour] : c.expected)
      EXPECT_EQ(At(shown, x, y), colour) << x << "," << y;
  }
  // Fitting is the default.
  WritePng(Path("wide.png"), 200, 100, PNG_FORMAT_RGB,
           PaletteRgb(200, 100, [](int, int) { return 15; }));
  ASSERT_EQ(Run({Path("wide.png"), Path("OUT.PCX")}).exit_code, 0);
  const std::vector<uint8_t> shown = Shown(Path("OUT.PCX"));
  EXPECT_EQ(At(shown, 320, 57), 0);
  EXPECT_EQ(At(shown, 320, 58), 15);
  EXPECT_EQ(At(shown, 320, 290), 15);
  EXPECT_EQ(At(shown, 320, 291), 0);
}

// --- Back to PNG ------------------------------------------------------------------------------

TEST_F(VortellePcx, ToPngShowsWhatTheDecoderDraws) {
  // A full-screen picture of every colour in blocks of uneven sizes comes out pixel for pixel,
  // and converting the PNG again gives the same picture: a show's picture survives the way out
  // and back.
  images::ColourPicture blocks{640, 350, std::vector<uint8_t>(640 * 350)};
  for (int y = 0; y < 350; ++y) {
    for (int x = 0; x < 640; ++x) {
      blocks.colours[static_cast<size_t>(y) * 640 + x] =
          static_cast<uint8_t>((x / 37 + y / 23) % 16);
    }
  }
  testing::WriteFile(Path("BLOCKS.PCX"), images::EncodePcx(blocks).value());
  ToolRun out = Run({"--to-png", Path("BLOCKS.PCX"), Path("blocks.png")});
  ASSERT_EQ(out.exit_code, 0) << out.errors;
  EXPECT_EQ(out.errors, "");
  int width = 0;
  int height = 0;
  const std::vector<uint8_t> colours = PngColours(Path("blocks.png"), &width, &height);
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 350);
  EXPECT_EQ(colours, blocks.colours);
  ASSERT_EQ(Run({Path("blocks.png"), Path("AGAIN.PCX")}).exit_code, 0);
  EXPECT_EQ(Shown(Path("AGAIN.PCX")), colours);

  // A 320 x 200 picture lands in the top left corner of a black screen, as SEND draws it.
  testing::WriteFile(Path("SMALL.PCX"), testing::PatternPcx(320, 200));
  ASSERT_EQ(Run({"--to-png", Path("SMALL.PCX"), Path("small.png")}).exit_code, 0);
  const std::vector<uint8_t> small = PngColours(Path("small.png"));
  const images::ColourPicture pattern = testing::PatternPicture(320, 200);
  for (int y = 0; y < 350; ++y) {
    for (int x = 0; x < 640; ++x) {
      const uint8_t expected =
          x < 320 && y < 200 ? pattern.colours[static_cast<size_t>(y) * 320 + x] : 0;
      ASSERT_EQ(At(small, x, y), expected) << x << "," << y;
    }
  }
}

TEST_F(VortellePcx, ToPngWarnsOfFilesTheDecoderDoesNotDraw) {
  // A good picture whose encoding byte says it is not run-length encoded.
  std::vector<uint8_t> raw = testing::PatternPcx(64, 32);
  raw[2] = 0;
  testing::WriteFile(Path("RAW.PCX"), raw);
  ToolRun run = Run({"--to-png", Path("RAW.PCX"), Path("raw.png")});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(run.errors.find("draws nothing"), std::string::npos) << run.errors;
  for (uint8_t c : PngColours(Path("raw.png"))) ASSERT_EQ(c, 0);

  // Larger than a slot: no show loads it, so there is no picture to write.
  testing::WriteFile(Path("HUGE.PCX"), std::vector<uint8_t>(65'534, 0));
  ToolRun huge = Run({"--to-png", Path("HUGE.PCX"), Path("huge.png")});
  EXPECT_EQ(huge.exit_code, 1);
  EXPECT_NE(huge.errors.find("65533"), std::string::npos) << huge.errors;
  EXPECT_FALSE(fs::exists(Path("huge.png")));
}

TEST_F(VortellePcx, ToPngRefusesFilesThatAreNoPcx) {
  WritePng(Path("photo.png"), 4, 3, PNG_FORMAT_RGB, std::vector<uint8_t>(4 * 3 * 3, 200));
  testing::WriteFile(Path("SHORT.PCX"), std::vector<uint8_t>{0x0A, 5, 1, 1});
  for (const char* input : {"photo.png", "SHORT.PCX"}) {
    ToolRun run = Run({"--to-png", Path(input), Path("out.png")});
    EXPECT_EQ(run.exit_code, 1) << input;
    EXPECT_NE(run.errors.find("not a PCX picture"), std::string::npos) << run.errors;
    EXPECT_FALSE(fs::exists(Path("out.png"))) << input;
  }
}

TEST_F(VortellePcx, ToPngWithAspectShowsTheMonitorsShape) {
  // Stripes of one row each, in turn of every colour: each of the 480 rows of the preview
  // repeats the screen row it stands for, as the 4:3 recordings do.
  images::ColourPicture stripes{640, 350, std::vector<uint8_t>(640 * 350)};
  for (int y = 0; y < 350; ++y) {
    std::fill_n(stripes.colours.begin() + y * 640, 640, static_cast<uint8_t>(y % 16));
  }
  testing::WriteFile(Path("STRIPES.PCX"), images::EncodePcx(stripes).value());
  ToolRun run = Run({"--to-png", "--aspect", "4:3", Path("STRIPES.PCX"), Path("tall.png")});
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  int width = 0;
  int height = 0;
  const std::vector<uint8_t> colours = PngColours(Path("tall.png"), &width, &height);
  ASSERT_EQ(width, 640);
  ASSERT_EQ(height, 480);
  for (int y = 0; y < 480; ++y) {
    const int row = (2 * y + 1) * 350 / 960;
    ASSERT_EQ(colours[static_cast<size_t>(y) * 640 + 17], row % 16) << y;
  }
}

// --- Failures ---------------------------------------------------------------------------------

// A picture whose header claims more pixels than the tool takes is refused from the header,
// before a decoder allocates gigabytes for it: each file here is a few dozen bytes.
TEST_F(VortellePcx, DecompressionBombsAreRefusedFromTheHeader) {
  auto le16 = [](std::vector<uint8_t>& b, unsigned v) {
    b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)});
  };
  auto le32 = [&](std::vector<uint8_t>& b, unsigned v) {
    le16(b, v & 0xFFFF);
    le16(b, v >> 16);
  };
  struct Bomb {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  std::vector<Bomb> bombs;
  {  // JPEG: an application segment, then a start of frame of 10000 x 10000
    std::vector<uint8_t> b = {0xFF, 0xD8, 0xFF, 0xE0, 0,    4,    0, 0, 0xFF, 0xC0, 0,
                              11,   8,    0x27, 0x10, 0x27, 0x10, 1, 1, 0x11, 0};
    b.insert(b.end(), {0xFF, 0xD9});
    bombs.push_back({"bomb.jpg", b});
  }
  {  // GIF: a small screen, and a first picture of 65535 x 65535 behind an extension
    std::vector<uint8_t> b = {'G', 'I', 'F', '8', '9', 'a'};
    le16(b, 16);
    le16(b, 16);
    b.insert(b.end(), {0, 0, 0, 0x21, 0xF9, 4, 0, 0, 0, 0, 0, 0x2C});
    for (unsigned v : {0u, 0u, 65535u, 65535u}) le16(b, v);
    b.insert(b.end(), {0, 2, 2, 0x44, 1, 0, 0x3B});
    bombs.push_back({"bomb.gif", b});
  }
  {  // BMP: 20000 x -20000 (rows top to bottom), 24 bits
    std::vector<uint8_t> b = {'B', 'M'};
    for (unsigned v : {54u, 0u, 54u, 40u, 20000u, static_cast<unsigned>(-20000)}) le32(b, v);
    le16(b, 1);
    le16(b, 24);
    b.resize(54, 0);
    bombs.push_back({"bomb.bmp", b});
  }
  {  // WebP: the extended header's canvas of 16384 x 16384
    std::vector<uint8_t> b = {'R', 'I', 'F', 'F', 22, 0, 0, 0, 'W', 'E', 'B', 'P',
                              'V', 'P', '8', 'X', 10, 0, 0, 0, 0,   0,   0,   0};
    b.insert(b.end(), {0xFF, 0x3F, 0, 0xFF, 0x3F, 0});
    bombs.push_back({"bomb.webp", b});
  }
  {  // PNG: the image header alone, 100000 x 1000
    std::vector<uint8_t> b = {0x89, 'P', 'N', 'G',  '\r', '\n', 0x1A, '\n', 0,    0,
                              0,    13,  'I', 'H',  'D',  'R',  0,    1,    0x86, 0xA0,
                              0,    0,   3,   0xE8, 8,    2,    0,    0,    0};
    bombs.push_back({"bomb.png", b});
  }
  bombs.push_back({"bomb.ppm",
                   {'P', '6', ' ', '9', '0', '0', '0', '0', ' ', '9', '0', '0', '0', ' ', '2', '5',
                    '5', '\n'}});
  for (const Bomb& bomb : bombs) {
    testing::WriteFile(Path(bomb.name), bomb.bytes);
    ToolRun run = Run({Path(bomb.name), Path("OUT.PCX")});
    EXPECT_EQ(run.exit_code, 1) << bomb.name;
    EXPECT_NE(run.errors.find("million this tool takes"), std::string::npos)
        << bomb.name << ": " << run.errors;
    EXPECT_FALSE(fs::exists(Path("OUT.PCX"))) << bomb.name;
  }
}

// A named pipe is refused at once as input, as the player refuses one in a show, rather than
// waiting for a writer that never comes.
TEST_F(VortellePcx, NamedPipesAreRefused) {
  ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{Path("pipe"), Path("OUT.PCX")},
        std::vector<std::string>{"--to-png", Path("pipe"), Path("out.png")}}) {
    std::vector<std::string> timed = {"20", kTool.string()};
    timed.insert(timed.end(), arguments.begin(), arguments.end());
    ToolRun run = testing::RunProgram(dir.path(), "/usr/bin/timeout", timed);
    EXPECT_EQ(run.exit_code, 1) << run.errors;
    EXPECT_NE(run.errors.find("a named pipe, not a regular file"), std::string::npos) << run.errors;
  }
}

TEST_F(VortellePcx, BadInputEndsWithAMessageAndLosesNothing) {
  // An earlier output stays as it was when a conversion fails, and no temporary file is left.
  const std::vector<uint8_t> earlier = {'k', 'e', 'e', 'p'};
  testing::WriteFile(Path("X.PCX"), earlier);
  testing::WriteFile(Path("text.png"), std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'});
  testing::WriteFile(Path("text.jpg"), std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'});
  for (const char* input : {"text.png", "text.jpg", "nothing.png"}) {
    ToolRun run = Run({Path(input), Path("X.PCX")});
    EXPECT_EQ(run.exit_code, 1) << input;
    EXPECT_NE(run.errors.find("cannot read"), std::string::npos) << run.errors;
    EXPECT_EQ(testing::ReadBytes(Path("X.PCX")), earlier) << input;
  }
  EXPECT_EQ(testing::Listing(dir.path()),
            (std::vector<std::string>{"X.PCX", "text.jpg", "text.png"}));

  // Random palette colours: no run-length encoding can bring them under the player's limit.
  WritePng(Path("noise.png"), 640, 350, PNG_FORMAT_RGB, [] {
    uint32_t noise = 1;
    return PaletteRgb(640, 350, [&](int, int) {
      noise = noise * 1103515245u + 12345u;
      return static_cast<int>((noise >> 16) % 16);
    });
  }());
  ToolRun noise_run = Run({"--dither", "none", Path("noise.png"), Path("NOISE.PCX")});
  EXPECT_EQ(noise_run.exit_code, 1);
  EXPECT_NE(noise_run.errors.find("65533"), std::string::npos) << noise_run.errors;
  EXPECT_FALSE(fs::exists(Path("NOISE.PCX")));
  // The default diffusion gives up detail instead, until the file fits.
  ToolRun fitted_run = Run({Path("noise.png"), Path("NOISE.PCX")});
  EXPECT_EQ(fitted_run.exit_code, 0) << fitted_run.errors;
  EXPECT_LE(fs::file_size(Path("NOISE.PCX")), 65'533u);

  // A good conversion replaces the earlier file.
  WritePng(Path("black.png"), 4, 3, PNG_FORMAT_RGB, std::vector<uint8_t>(4 * 3 * 3, 0));
  ASSERT_EQ(Run({Path("black.png"), Path("X.PCX")}).exit_code, 0);
  EXPECT_NE(testing::ReadBytes(Path("X.PCX")), earlier);
}

// A library that fails without a word leaves no empty "()" in the message.
TEST_F(VortellePcx, AnUnreadablePictureNeverGetsAnEmptyReason) {
  testing::WriteFile(Path("cut.tif"), std::vector<uint8_t>{'I', 'I', '*', 0});
  ToolRun run = Run({Path("cut.tif"), Path("X.PCX")});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.errors.find("()"), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("cannot read " + Path("cut.tif").string() + ": not a picture"),
            std::string::npos)
      << run.errors;
}

// OUT is never IN, whatever name, symbolic link or hard link stands for it: refused before
// anything is written.
TEST_F(VortellePcx, OutputNeverReplacesTheInput) {
  WritePng(Path("in.png"), 4, 3, PNG_FORMAT_RGB, std::vector<uint8_t>(4 * 3 * 3, 0));
  ASSERT_EQ(Run({Path("in.png"), Path("IN.PCX")}).exit_code, 0);
  fs::create_hard_link(Path("in.png"), Path("hard.png"));
  fs::create_symlink("in.png", Path("link.png"));
  fs::create_symlink("IN.PCX", Path("LINK.PCX"));
  const std::vector<uint8_t> png = testing::ReadBytes(Path("in.png"));
  const std::vector<uint8_t> pcx = testing::ReadBytes(Path("IN.PCX"));
  const std::vector<std::string> before = testing::Listing(dir.path());
  const std::vector<std::vector<std::string>> cases = {
      {Path("in.png"), Path("in.png")},
      {Path("in.png"), (dir.path() / "." / "in.png").string()},
      {Path("in.png"), Path("hard.png")},
      {Path("in.png"), Path("link.png")},
      {"--to-png", Path("IN.PCX"), Path("LINK.PCX")},
      {"--to-png", Path("LINK.PCX"), Path("IN.PCX")},
  };
  for (const auto& arguments : cases) {
    ToolRun run = Run(arguments);
    EXPECT_EQ(run.exit_code, 2) << ::testing::PrintToString(arguments);
    EXPECT_NE(run.errors.find("would replace the picture it is made from"), std::string::npos)
        << run.errors;
  }
  EXPECT_EQ(testing::ReadBytes(Path("in.png")), png);
  EXPECT_EQ(testing::ReadBytes(Path("IN.PCX")), pcx);
  EXPECT_EQ(testing::Listing(dir.path()), before);
}

TEST_F(VortellePcx, WrongOptionsAreUsageErrors) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"only-one"},
      {"--fit", "--fill", "a.png", "B.PCX"},
      {"--dither", "random", "a.png", "B.PCX"},
      {"--to-png", "--stretch", "A.PCX", "b.png"},
      {"--aspect", "4:3", "a.png", "B.PCX"},
      {"--to-png", "--aspect", "16:9", "A.PCX", "b.png"},
      // PCX bytes under the name of another format.
      {"a.png", "b.png"},
      {"a.png", "B.JPG"},
  };
  for (const auto& arguments : cases) {
    ToolRun run = Run(arguments);
    EXPECT_EQ(run.exit_code, 2) << ::testing::PrintToString(arguments);
    EXPECT_NE(run.errors.find("--help"), std::string::npos) << run.errors;
  }
  ToolRun help = Run({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.output.find("--to-png"), std::string::npos);
}

}  // namespace
}  // namespace vortelle
