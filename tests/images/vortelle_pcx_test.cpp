// The vortelle-pcx tool, run as a program on PNG files written here.

#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "images/pcx_decoder.hpp"
#include "images/pcx_fixture.hpp"
#include "platform/palette.hpp"
#include "support/test_machine.hpp"

namespace vortelle {
namespace {

namespace fs = std::filesystem;

// Built under the build tree's binary directory; SetUp skips every test of the fixture when it is
// missing.
const fs::path kTool = fs::path(VORTELLE_BINARY_DIR) / "tools" / "vortelle-pcx";

void WritePng(const fs::path& path, int width, int height, uint32_t format,
              const std::vector<uint8_t>& pixels) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<uint32_t>(width);
  image.height = static_cast<uint32_t>(height);
  image.format = format;
  // libpng's simplified write API expects the zeroed png_image with its version set; a row stride
  // of 0 lets it take rows as packed by width and format.
  ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr))
      << image.message;
}

struct ToolRun {
  // Stays -1 when the process ended without a normal exit.
  int exit_code = -1;
  std::string errors;
};

ToolRun RunTool(const fs::path& dir, const std::string& arguments) {
  const fs::path errors = dir / "errors.txt";
  // Goes through the shell, which splits the arguments and sends standard error into errors.txt
  // for reading back.
  const std::string command = kTool.string() + " " + arguments + " 2>" + errors.string();
  const int status = std::system(command.c_str());
  ToolRun run;
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(errors);
  std::stringstream text;
  text << in.rdbuf();
  run.errors = text.str();
  return run;
}

// The converted picture as the player shows it: colour numbers of the back page after SEND.
std::vector<uint8_t> Shown(const fs::path& pcx) {
  std::ifstream in(pcx, std::ios::binary);
  std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // 65,533 bytes is the largest file a picture slot accepts.
  EXPECT_LE(file.size(), 65'533u);
  testing::TestMachine t;
  images::DecodePcx(t.machine.video(), file, platform::kBackPage);
  // Row-major, 640 colour numbers to a row, as the tests index it with y * 640 + x.
  return t.machine.video().PageColours(platform::kBackPage);
}

class VortellePcx : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kTool)) GTEST_SKIP() << "the tool is not built: " << kTool;
  }
  testing::TempDirectory dir;
};

TEST_F(VortellePcx, PaletteColoursStayExactWhenThePictureGrows) {
  // 320 x 175, four quadrants in colours 1, 14, 4 and 15: each covers a quarter of the screen.
  const int colours[4] = {1, 14, 4, 15};
  std::vector<uint8_t> rgb;
  for (int y = 0; y < 175; ++y) {
    for (int x = 0; x < 320; ++x) {
      // (y >= 88) * 2 + (x >= 160) picks quadrant 0 to 3; doubled to 640 x 350, source row 88 and
      // column 160 become page row 176 and column 320.
      const auto& p = platform::kPalette[static_cast<size_t>(colours[(y >= 88) * 2 + (x >= 160)])];
      rgb.insert(rgb.end(), {p.r, p.g, p.b});
    }
  }
  WritePng(dir.path() / "in.png", 320, 175, PNG_FORMAT_RGB, rgb);
  ToolRun run = RunTool(dir.path(),
                        (dir.path() / "in.png").string() + " " + (dir.path() / "OUT.PCX").string());
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  std::vector<uint8_t> shown = Shown(dir.path() / "OUT.PCX");
  for (int y = 0; y < 350; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (std::abs(x - 320) < 3 || std::abs(y - 176) < 4) continue;  // the blended seams
      ASSERT_EQ(shown[static_cast<size_t>(y * 640 + x)], colours[(y >= 176) * 2 + (x >= 320)])
          << x << "," << y;
    }
  }
}

TEST_F(VortellePcx, DitheringKeepsTheBrightnessOfAFlatGrey) {
  // A 16-bit grey PNG of 1000 x 700 (shrunk to fit) in a grey between the palette's greys.
  const uint16_t level = 0x9000;  // linear value
  std::vector<uint8_t> bytes(1000 * 700 * 2);
  // PNG_FORMAT_LINEAR_Y takes 16-bit values in the machine's own byte order, hence the memcpy of
  // each value.
  for (size_t i = 0; i < bytes.size(); i += 2) {
    uint16_t v = level;
    std::memcpy(&bytes[i], &v, 2);
  }
  WritePng(dir.path() / "grey.png", 1000, 700, PNG_FORMAT_LINEAR_Y, bytes);
  ToolRun run = RunTool(
      dir.path(), (dir.path() / "grey.png").string() + " " + (dir.path() / "GREY.PCX").string());
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  double sum = 0;
  for (uint8_t c : Shown(dir.path() / "GREY.PCX")) {
    const auto& p = platform::kPalette[c];
    auto linear = [](uint8_t v) {
      double s = v / 255.0;
      // The sRGB transfer curve turns each palette byte back into linear light.
      return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    // Rec. 709 luminance weights.
    sum += 0.2126 * linear(p.r) + 0.7152 * linear(p.g) + 0.0722 * linear(p.b);
  }
  // The mean linear luminance over the whole 640 x 350 page must lie within 0.03 of 36,864 /
  // 65,535, about 0.5625.
  EXPECT_NEAR(sum / (640 * 350), level / 65535.0, 0.03);
}

TEST_F(VortellePcx, TransparencyGoesOverBlack) {
  std::vector<uint8_t> rgba(64 * 64 * 4, 0xFF);
  // Alpha is every fourth byte from index 3; the colour under it stays white.
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 0;
  WritePng(dir.path() / "clear.png", 64, 64, PNG_FORMAT_RGBA, rgba);
  ToolRun run = RunTool(
      dir.path(), (dir.path() / "clear.png").string() + " " + (dir.path() / "CLEAR.PCX").string());
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  // Every page pixel, not only the 64 x 64 corner, must be colour 0.
  for (uint8_t c : Shown(dir.path() / "CLEAR.PCX")) ASSERT_EQ(c, 0);
}

// Failures exit with 1 and, where checked, leave no output file; an empty argument list exits with
// 2.
TEST_F(VortellePcx, BadInputEndsWithAMessage) {
  testing::WriteFile(dir.path() / "text.png", std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'});
  ToolRun not_png = RunTool(
      dir.path(), (dir.path() / "text.png").string() + " " + (dir.path() / "X.PCX").string());
  EXPECT_EQ(not_png.exit_code, 1);
  EXPECT_NE(not_png.errors.find("cannot read"), std::string::npos) << not_png.errors;

  ToolRun missing = RunTool(
      dir.path(), (dir.path() / "nothing.png").string() + " " + (dir.path() / "X.PCX").string());
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_FALSE(fs::exists(dir.path() / "X.PCX"));

  EXPECT_EQ(RunTool(dir.path(), "").exit_code, 2);

  // Random palette colours: no run-length encoding can bring them under the player's limit.
  std::vector<uint8_t> rgb;
  uint32_t noise = 1;
  for (int i = 0; i < 640 * 350; ++i) {
    // A 32-bit linear congruential step that wraps modulo 2^32; its high bits (noise >> 16) pick
    // one of the 16 palette colours, so neighbours rarely match and runs stay short.
    noise = noise * 1103515245u + 12345u;
    const auto& p = platform::kPalette[(noise >> 16) % 16];
    rgb.insert(rgb.end(), {p.r, p.g, p.b});
  }
  WritePng(dir.path() / "noise.png", 640, 350, PNG_FORMAT_RGB, rgb);
  ToolRun noise_run = RunTool(
      dir.path(), (dir.path() / "noise.png").string() + " " + (dir.path() / "NOISE.PCX").string());
  EXPECT_EQ(noise_run.exit_code, 1);
  // The message must quote the 65,533-byte limit, and no partial file may remain.
  EXPECT_NE(noise_run.errors.find("65533"), std::string::npos) << noise_run.errors;
  EXPECT_FALSE(fs::exists(dir.path() / "NOISE.PCX"));
}

}  // namespace
}  // namespace vortelle
