// The vortelle-gfn tool, run as a program on fonts written here and on fonts Debian ships; the
// fonts it builds are loaded and drawn by the player.

#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "images/pcx_fixture.hpp"
#include "lib/stroke_font.hpp"
#include "support/pixels.hpp"
#include "support/temp_directory.hpp"
#include "support/test_machine.hpp"
#include "text/gfn_font.hpp"
#include "text/proportional_text.hpp"
#include "tools/tool_run.hpp"

namespace vortelle {
namespace {

namespace fs = std::filesystem;
using show::ScreenWord;
using testing::ToolRun;

const fs::path kTool = testing::ToolPath("vortelle-gfn");
const fs::path kHelvetica = "/usr/share/fonts/X11/75dpi/helvR12-ISO8859-1.pcf.gz";
const fs::path kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A glyph of a BDF font: rows of '#' and '.', the top row `ascent` rows above the baseline.
struct BdfGlyph {
  int ascent = 0;
  std::vector<std::string> rows;
};

// A BDF bitmap font of ascent 9 and descent 3 with the given glyphs.
std::string Bdf(const std::map<char, BdfGlyph>& glyphs) {
  std::string text =
      "STARTFONT 2.1\n"
      "FONT -test-fixture-medium-r-normal--12-120-75-75-p-80-iso10646-1\n"
      "SIZE 12 75 75\n"
      "FONTBOUNDINGBOX 20 20 0 -3\n"
      "STARTPROPERTIES 5\n"
      "PIXEL_SIZE 12\n"
      "FONT_ASCENT 9\n"
      "FONT_DESCENT 3\n"
      "CHARSET_REGISTRY \"ISO10646\"\n"
      "CHARSET_ENCODING \"1\"\n"
      "ENDPROPERTIES\n"
      "CHARS " +
      std::to_string(glyphs.size()) + "\n";
  for (const auto& [code, glyph] : glyphs) {
    size_t width = 0;
    for (const std::string& row : glyph.rows) width = std::max(width, row.size());
    const int height = static_cast<int>(glyph.rows.size());
    text += "STARTCHAR c" + std::to_string(code) + "\nENCODING " + std::to_string(code) +
            "\nSWIDTH 500 0\nDWIDTH " + std::to_string(width + 1) + " 0\nBBX " +
            std::to_string(width) + " " + std::to_string(height) + " 0 " +
            std::to_string(glyph.ascent - height) + "\nBITMAP\n";
    for (const std::string& row : glyph.rows) {
      std::vector<uint8_t> bytes((width + 7) / 8, 0);
      for (size_t x = 0; x < row.size(); ++x) {
        if (row[x] == '#') bytes[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
      for (uint8_t b : bytes) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", b);
        text += hex;
      }
      text += "\n";
    }
    text += "ENDCHAR\n";
  }
  return text + "ENDFONT\n";
}

const std::map<char, BdfGlyph> kGlyphs = {
    {'A', {7, {"..#..", ".#.#.", "#...#", "#...#", "#####", "#...#", "#...#"}}},
    {'g', {5, {".###", "#..#", "#..#", ".###", "...#", "...#", "###."}}},
    {'%', {7, {"##..#", "##.#.", "..#..", ".#...", "#..##", "...##", "....."}}},
    {'i', {7, {"#", ".", "#", "#", "#", "#", "#"}}},
};

void WriteText(const fs::path& path, const std::string& text) {
  testing::WriteFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// A machine with a GFN font loaded as start-up loads the default one, and spacing 4 after.
struct LoadedFont {
  explicit LoadedFont(const fs::path& file) : t(Options(file)) {
    screen[ScreenWord::FontCount] = 1;
    screen[ScreenWord::SlantAngle] = 90;
    screen[ScreenWord::CharSpacing] = 3;
    fonts.slots.resize(1);
    text::SelectFont(screen, 1);
    text::LoadFont(t.machine, screen, fonts, file.stem().string());
    text::SetCharSpacing(screen, 4);
  }
  static platform::MachineOptions Options(const fs::path& file) {
    platform::MachineOptions options = testing::TestMachine::Defaults();
    options.directory = file.parent_path();
    return options;
  }
  // The pixels one character leaves on a cleared page at (100, 100).
  testing::Pixels Draw(char c, bool bold = false, bool italic = false, double size = 1) {
    t.machine.SetBiosVideoMode(platform::BiosVideoMode::Graphics640x350);
    screen[ScreenWord::BoldOn] = bold ? -1 : 0;
    screen[ScreenWord::SlantAngle] = italic ? 45 : 90;
    text::DrawText(t.machine, screen, fonts, 100, 100, std::string(1, c), 15, size);
    return testing::LitPixels(t.machine.video());
  }
  testing::TestMachine t;
  show::ScreenState screen;
  text::FontTable fonts;
};

class VortelleGfn : public ::testing::Test {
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

// Upright at size 1 the player draws a built glyph's bars as boxes one pixel thick, so it draws
// exactly the bitmap's lit pixels: the baseline under row 8 (the font's ascent of 9 at the top of
// the cell) and the leftmost ink in column 0. Bold covers them and more, italic leans them.
TEST_F(VortelleGfn, ABuiltFontDrawsItsBitmapsInThePlayer) {
  WriteText(Path("fixture.bdf"), Bdf(kGlyphs));
  ToolRun run = Run({"--exact", Path("fixture.bdf"), Path("FIXTURE.GFN")});
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  LoadedFont font(Path("FIXTURE.GFN"));
  for (const auto& [code, glyph] : kGlyphs) {
    SCOPED_TRACE(std::string(1, code));
    testing::Pixels expected;
    int right = 0;
    for (size_t y = 0; y < glyph.rows.size(); ++y) {
      for (size_t x = 0; x < glyph.rows[y].size(); ++x) {
        if (glyph.rows[y][x] != '#') continue;
        expected.insert({100 + static_cast<int>(x), 100 + 9 - glyph.ascent + static_cast<int>(y)});
        right = std::max(right, static_cast<int>(x));
      }
    }
    const testing::Pixels upright = font.Draw(code);
    EXPECT_EQ(upright, expected);
    EXPECT_EQ(text::MeasureText(font.screen, font.fonts, std::string(1, code)), right + 4);
    const testing::Pixels bold = font.Draw(code, true);
    EXPECT_TRUE(std::includes(bold.begin(), bold.end(), upright.begin(), upright.end()));
    EXPECT_GT(bold.size(), upright.size());
    const testing::Pixels italic = font.Draw(code, false, true);
    EXPECT_FALSE(italic.empty());
    EXPECT_NE(italic, upright);
  }
  // The characters the font lacks are empty, and said so.
  EXPECT_TRUE(font.Draw('B').empty());
  EXPECT_NE(run.errors.find("warning: " + Path("fixture.bdf").string() + " has no glyph for ! \""),
            std::string::npos)
      << run.errors;
  EXPECT_NE(run.errors.find("@ B C"), std::string::npos) << run.errors;
}

TEST_F(VortelleGfn, MovesTheDotOfIUnlessToldToKeepIt) {
  WriteText(Path("fixture.bdf"), Bdf(kGlyphs));
  ToolRun run = Run({Path("fixture.bdf"), Path("OPENED.GFN")});
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  EXPECT_NE(run.output.find("dots moved"), std::string::npos) << run.output;
  LoadedFont font(Path("OPENED.GFN"));
  // The dot was on row 2 of the cell, one row above the stem; it is on row 1 now, and in bold
  // the two stay apart.
  EXPECT_EQ(font.Draw('i').count({100, 101}), 1u);
  EXPECT_EQ(font.Draw('i').count({100, 102}), 0u);
  const testing::Pixels bold = font.Draw('i', true);
  EXPECT_EQ(bold.count({100, 103}), 0u);
}

TEST_F(VortelleGfn, ReadsGzippedFontsAndBuildsOnlyTheRangeAskedFor) {
  const std::string bdf = Bdf(kGlyphs);
  WriteText(Path("fixture.bdf"), bdf);
  gzFile gz = gzopen(Path("fixture.bdf.gz").c_str(), "wb");
  ASSERT_NE(gz, nullptr);
  ASSERT_EQ(gzwrite(gz, bdf.data(), static_cast<unsigned>(bdf.size())),
            static_cast<int>(bdf.size()));
  ASSERT_EQ(gzclose(gz), Z_OK);
  ASSERT_EQ(Run({Path("fixture.bdf"), Path("PLAIN.GFN")}).exit_code, 0);
  ASSERT_EQ(Run({Path("fixture.bdf.gz"), Path("GZIPPED.GFN")}).exit_code, 0);
  EXPECT_EQ(testing::ReadBytes(Path("GZIPPED.GFN")), testing::ReadBytes(Path("PLAIN.GFN")));

  // a to z, given as a character and as a code: % and A stay empty, and the warning names only
  // what the range lacks.
  ToolRun run = Run({"--first", "a", "--last", "122", Path("fixture.bdf"), Path("LOWER.GFN")});
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  EXPECT_NE(run.errors.find(" has no glyph for a b c d e f h j k l m n o p q r s t u v w x y z "),
            std::string::npos)
      << run.errors;
  LoadedFont font(Path("LOWER.GFN"));
  EXPECT_TRUE(font.Draw('A').empty());
  EXPECT_TRUE(font.Draw('%').empty());
  EXPECT_FALSE(font.Draw('g').empty());
}

TEST_F(VortelleGfn, WarnsOfGlyphsCutToTheGrid) {
  WriteText(Path("wide.bdf"),
            Bdf({{'W', {3, {std::string(18, '#'), "#", "#"}}}, {'A', kGlyphs.at('A')}}));
  ToolRun run = Run({Path("wide.bdf"), Path("WIDE.GFN")});
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  EXPECT_NE(run.errors.find("cut to the 16 x 16 glyph grid: W"), std::string::npos) << run.errors;
  LoadedFont font(Path("WIDE.GFN"));
  EXPECT_EQ(font.Draw('W').size(), 16u + 2u);
}

// Letters 12 rows tall, a bar one row taller and a g of 4 rows below the baseline fill 17 rows:
// the baseline goes where the fewest pixels are cut, so g keeps its whole descender and only
// the bar loses its top pixel (the font's own line would have cut the descender). The hint says
// that this one size cannot do better.
TEST_F(VortelleGfn, BitmapFontsKeepTheirDescenders) {
  const std::vector<std::string> h(12, "#...#");
  std::vector<std::string> tall_h = h;
  tall_h[6] = "#####";
  WriteText(
      Path("tall.bdf"),
      Bdf({{'H', {12, tall_h}},
           {'d',
            {12,
             {"...#", "...#", "...#", "...#", "...#", "...#", ".###", "#..#", "#..#", "#..#",
              "#..#", ".###"}}},
           {'|', {13, std::vector<std::string>(13, "#")}},
           {'g',
            {6,
             {".###", "#..#", "#..#", "#..#", "#..#", ".###", "...#", "...#", "...#", "###."}}}}));
  ToolRun run = Run({Path("tall.bdf"), Path("TALL.GFN")});
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  EXPECT_NE(run.errors.find("cut to the 16 x 16 glyph grid: |"), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("one size"), std::string::npos) << run.errors;
  LoadedFont font(Path("TALL.GFN"));
  auto rows = [](const testing::Pixels& pixels) {
    auto [low, high] = std::minmax_element(pixels.begin(), pixels.end(),
                                           [](auto a, auto b) { return a.second < b.second; });
    return std::pair{low->second, high->second};
  };
  // g reaches 4 rows below the foot of H, as in the font.
  EXPECT_EQ(rows(font.Draw('g')).second - rows(font.Draw('H')).second, 4);
  EXPECT_EQ(rows(font.Draw('g')).second - rows(font.Draw('g')).first + 1, 10);
  EXPECT_EQ(rows(font.Draw('|')).second - rows(font.Draw('|')).first + 1, 12);
}

// Bold thickens strokes a pixel right and down at size 1, so it fills a counter one row high; the
// builder names the glyphs it would clog. Its test: the player's own bold drawing.
TEST_F(VortelleGfn, NamesTheGlyphsWhoseCountersBoldFills) {
  WriteText(Path("eyes.bdf"),
            Bdf({{'e', {5, {".###.", "#...#", "#####", "#....", ".####"}}},
                 {'o', {6, {".###.", "#...#", "#...#", "#...#", "#...#", ".###."}}}}));
  ToolRun run = Run({Path("eyes.bdf"), Path("EYES.GFN")});
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  EXPECT_NE(run.output.find("bold at size 1 fills the counters of e\n"), std::string::npos)
      << run.output;
  LoadedFont font(Path("EYES.GFN"));
  auto holes = [](const testing::Pixels& ink) {
    // Blank pixels between the first and the last ink of each row.
    std::map<int, std::set<int>> rows;
    for (auto [x, y] : ink) rows[y].insert(x);
    size_t count = 0;
    for (const auto& [y, xs] : rows) {
      count += static_cast<size_t>(*xs.rbegin() - *xs.begin() + 1) - xs.size();
    }
    return count;
  };
  EXPECT_GT(holes(font.Draw('e')), 0u);
  EXPECT_EQ(holes(font.Draw('e', true)), 0u);
  EXPECT_GT(holes(font.Draw('o', true)), 0u);
}

// The default font ships built by tools/make_helv12 from Debian's 12-pixel Helvetica; the
// builder must still make it byte for byte.
TEST_F(VortelleGfn, MakesTheShippedDefaultFontAgain) {
  if (!fs::exists(kHelvetica)) GTEST_SKIP() << "xfonts-75dpi is not installed";
  const fs::path script = fs::path(VORTELLE_SOURCE_DIR) / "tools" / "make_helv12";
  ToolRun run = testing::RunProgram(dir.path(), script, {VORTELLE_BINARY_DIR, Path("HELV12.GFN")});
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(testing::ReadBytes(Path("HELV12.GFN")),
            testing::ReadBytes(fs::path(VORTELLE_SOURCE_DIR) / "examples" / "demo" / "HELV12.GFN"));
}

TEST_F(VortelleGfn, BuildsFromATrueTypeFontAtAPixelSize) {
  if (!fs::exists(kDejaVu)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  ToolRun run = Run({kDejaVu, Path("DEJAVU.GFN")});
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  LoadedFont font(Path("DEJAVU.GFN"));
  for (char c = '!'; c <= '~'; ++c) ASSERT_FALSE(font.Draw(c).empty()) << c;
  // Twelve pixels to the em: a capital is 9 rows high, a lower-case x 7.
  auto height = [](const testing::Pixels& pixels) {
    auto [low, high] = std::minmax_element(pixels.begin(), pixels.end(),
                                           [](auto a, auto b) { return a.second < b.second; });
    return high->second - low->second + 1;
  };
  EXPECT_EQ(height(font.Draw('H')), 9);
  EXPECT_EQ(height(font.Draw('x')), 7);

  // At 16 pixels to the em the tallest and deepest glyphs no longer fit the grid together.
  ToolRun large = Run({"--size", "16", kDejaVu, Path("LARGE.GFN")});
  ASSERT_EQ(large.exit_code, 0) << large.errors;
  EXPECT_NE(large.errors.find("cut to the 16 x 16 glyph grid"), std::string::npos) << large.errors;
  EXPECT_NE(large.errors.find("fits every glyph"), std::string::npos) << large.errors;
}

// The screen's pixels are 480/350 times as tall as wide. For the 4:3 screen (the default) an
// outline font is drawn that much wider than for square pixels, at the same height, so its
// letters have their designed shape on the monitor; the file and its specimen say which.
TEST_F(VortelleGfn, OutlineFontsAreDrawnForTheFourByThreeScreen) {
  if (!fs::exists(kDejaVu)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  ToolRun square = Run({"--aspect", "square", kDejaVu, Path("SQUARE.GFN")});
  ASSERT_EQ(square.exit_code, 0) << square.errors;
  ToolRun wide = Run({kDejaVu, Path("WIDE.GFN")});
  ASSERT_EQ(wide.exit_code, 0) << wide.errors;
  EXPECT_NE(wide.output.find("drawn for the 4:3 screen"), std::string::npos) << wide.output;
  LoadedFont square_font(Path("SQUARE.GFN"));
  LoadedFont wide_font(Path("WIDE.GFN"));
  auto extent = [](const testing::Pixels& pixels, bool across) {
    int low = 1 << 20;
    int high = -1;
    for (auto [x, y] : pixels) {
      low = std::min(low, across ? x : y);
      high = std::max(high, across ? x : y);
    }
    return high - low + 1;
  };
  for (char c : {'H', 'O', 'x', 'M'}) {
    SCOPED_TRACE(std::string(1, c));
    const testing::Pixels a = square_font.Draw(c);
    const testing::Pixels b = wide_font.Draw(c);
    EXPECT_EQ(extent(b, false), extent(a, false));
    // H is 8 columns wide for square pixels and 11 for the 4:3 screen: 480/350 is 1.37.
    EXPECT_NEAR(static_cast<double>(extent(b, true)) / extent(a, true), 480.0 / 350.0, 0.2);
  }
  EXPECT_EQ(tools::GfnNote(testing::ReadBytes(Path("WIDE.GFN"))), "aspect 4:3");
  EXPECT_EQ(tools::GfnNote(testing::ReadBytes(Path("SQUARE.GFN"))), "aspect square");
}

// --- Specimen sheets --------------------------------------------------------------------------

struct Box {
  int left = 9999, top = 9999, right = -1, bottom = -1;
  int Width() const { return right - left + 1; }
  int Height() const { return bottom - top + 1; }
};

// The black shapes of a sheet below its title, top to bottom: pixels joined side by side or
// corner to corner.
std::vector<Box> BlackShapes(const std::vector<uint8_t>& black, int width, int height, int from) {
  std::vector<Box> boxes;
  std::vector<bool> seen(black.size());
  for (int y0 = from; y0 < height; ++y0) {
    for (int x0 = 0; x0 < width; ++x0) {
      const size_t at = static_cast<size_t>(y0) * width + x0;
      if (!black[at] || seen[at]) continue;
      Box box;
      std::vector<std::pair<int, int>> stack{{x0, y0}};
      seen[at] = true;
      while (!stack.empty()) {
        auto [x, y] = stack.back();
        stack.pop_back();
        box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x),
               std::max(box.bottom, y)};
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx;
            const int ny = y + dy;
            if (nx < 0 || ny < from || nx >= width || ny >= height) continue;
            const size_t n = static_cast<size_t>(ny) * width + nx;
            if (black[n] && !seen[n]) {
              seen[n] = true;
              stack.push_back({nx, ny});
            }
          }
        }
      }
      boxes.push_back(box);
    }
  }
  return boxes;
}

TEST_F(VortelleGfn, SpecimenShowsEverySizeAndStyleAsThePlayerDrawsThem) {
  // A font whose only glyph is a bar of ten rows: the sheet shows it sixteen times, at sizes 1 to
  // 4 in the order upright, bold, italic, italic bold, each as thick and as long as the player
  // draws it (upright: a third of the size and a pixel wider in bold; italic: lines of half a
  // size less thickness).
  WriteText(Path("bar.bdf"), Bdf({{'|', {9, std::vector<std::string>(10, "#")}}}));
  ASSERT_EQ(Run({Path("bar.bdf"), Path("BAR.GFN")}).exit_code, 0);
  ToolRun run = Run({"--specimen", Path("BAR.GFN"), Path("sheet.png")});
  ASSERT_EQ(run.exit_code, 0) << run.errors;

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, Path("sheet.png").c_str())) << image.message;
  image.format = PNG_FORMAT_GRAY;
  std::vector<uint8_t> grey(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr)) << image.message;
  const int width = static_cast<int>(image.width);
  const int height = static_cast<int>(image.height);
  EXPECT_EQ(width, 640);
  std::vector<uint8_t> black(grey.size());
  for (size_t i = 0; i < grey.size(); ++i) black[i] = grey[i] == 0;

  const std::vector<Box> shapes = BlackShapes(black, width, height, 2 * 14);  // below the title
  ASSERT_EQ(shapes.size(), 16u);
  for (int size = 1; size <= 4; ++size) {
    for (int style = 0; style < 4; ++style) {
      SCOPED_TRACE("size " + std::to_string(size) + ", style " + std::to_string(style));
      const Box& box = shapes[static_cast<size_t>((size - 1) * 4 + style)];
      const bool bold = style % 2 == 1;
      const bool italic = style >= 2;
      const int extra = bold ? size / 3 + 1 : 0;
      const int reach = static_cast<int>(std::lround(9.0 * size));  // the bar's last row, scaled
      if (!italic) {
        const int pen = static_cast<int>(std::floor(size - 0.1)) + extra;
        EXPECT_EQ(box.Width(), pen + 1);
        EXPECT_EQ(box.Height(), reach + pen + 1);
      } else {
        const int thickness = static_cast<int>(std::floor(size - 0.5)) + extra;
        EXPECT_EQ(box.Height(), reach + thickness + 1);
        EXPECT_GT(box.Width(), thickness + 1);  // it leans
      }
    }
  }
}

TEST_F(VortelleGfn, FailuresEndWithAMessageAndLoseNothing) {
  WriteText(Path("fixture.bdf"), Bdf(kGlyphs));
  const std::vector<uint8_t> earlier = {'k', 'e', 'e', 'p'};
  testing::WriteFile(Path("KEEP.GFN"), earlier);
  WriteText(Path("notes.txt"), "not a font\n");
  struct Case {
    std::vector<std::string> arguments;
    int exit_code;
    const char* message;
  };
  const std::vector<Case> cases = {
      {{Path("missing.bdf"), Path("KEEP.GFN")}, 1, "no such file"},
      {{Path("notes.txt"), Path("KEEP.GFN")}, 1, "not a font"},
      {{"--size", "14", Path("fixture.bdf"), Path("KEEP.GFN")},
       1,
       "without a 14-pixel size (it has 12)"},
      {{"--first", "a", "--last", "f", Path("fixture.bdf"), Path("KEEP.GFN")},
       1,
       "none of the characters"},
      {{Path("fixture.bdf"), Path("no-such-dir/X.GFN")}, 1, "cannot write "},
      {{"--first", "z", "--last", "a", Path("fixture.bdf"), Path("KEEP.GFN")},
       2,
       "--first comes after --last"},
      {{"--first", "200", Path("fixture.bdf"), Path("KEEP.GFN")}, 2, "--first: a character"},
      {{"--size", "17", Path("fixture.bdf"), Path("KEEP.GFN")}, 2, "16 x 16 grid"},
      {{"--aspect", "3:2", Path("fixture.bdf"), Path("KEEP.GFN")}, 2, "--aspect"},
      {{"--specimen", "--exact", Path("KEEP.GFN"), Path("x.png")}, 2, "--specimen takes no other"},
      {{Path("fixture.bdf")}, 2, "OUT is required"},
      {{"--specimen", Path("KEEP.GFN"), Path("x.png")}, 1, "the player does not load it"},
      {{"--specimen", Path("fixture.bdf"), Path("x.png")}, 1, "NAME.GFN"},
  };
  for (const Case& c : cases) {
    ToolRun run = Run(c.arguments);
    EXPECT_EQ(run.exit_code, c.exit_code) << ::testing::PrintToString(c.arguments);
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
  }
  // A named pipe is refused at once, as the player refuses one, not waited on.
  ASSERT_EQ(::mkfifo(Path("PIPE.GFN").c_str(), 0600), 0);
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"20", kTool.string(), Path("PIPE.GFN"), Path("KEEP.GFN")},
        std::vector<std::string>{"20", kTool.string(), "--specimen", Path("PIPE.GFN"),
                                 Path("x.png")}}) {
    ToolRun run = testing::RunProgram(dir.path(), "/usr/bin/timeout", arguments);
    EXPECT_EQ(run.exit_code, 1) << run.errors;
    EXPECT_NE(run.errors.find("a named pipe, not a regular file"), std::string::npos) << run.errors;
  }
  fs::remove(Path("PIPE.GFN"));
  EXPECT_EQ(testing::ReadBytes(Path("KEEP.GFN")), earlier);
  EXPECT_EQ(testing::Listing(dir.path()),
            (std::vector<std::string>{"KEEP.GFN", "fixture.bdf", "notes.txt"}));
  ToolRun help = Run({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.output.find("--specimen"), std::string::npos);
}

}  // namespace
}  // namespace vortelle
