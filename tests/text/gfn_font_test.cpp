/*
 * Loads GFN files through LoadFont into one slot of a FontTable and checks what lands there: glyph
 * points and widths, lookup whatever the file name's case, the range SelectFont accepts, spacing
 * set after loading, and the fatal errors for broken or missing files. Each file is written into a
 * temporary directory that the machine uses as its directory, while the shipped default font is
 * read from the source tree.
 */
#include "text/gfn_font.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "show/show_errors.hpp"
#include "support/test_machine.hpp"
#include "text/gfn_font_fixture.hpp"

namespace vortelle::text {
namespace {

using show::ScreenWord;

TEST(GfnFont, LoadsPointsAndWidthsByTheWidthRule) {
  GfnFile file(4);
  file.Glyph(' ', {0x12, 0x34});         // points, but the width comes from the spacing
  file.Glyph('i', {0x20, 0xA0});         // one stroke down column 0
  file.Record('!', {0x00, 0x07, 0x00});  // n = 0: width from the byte after the count
  file.Record('"', {0x00, 0x00, 0x0F});  // n = 0, that byte 0: width 0
  file.Glyph('#', {0x01, 0x02, 0x35});   // odd n: the third point counts for the width
  file.Glyph('$', {0xF0, 0x0F});         // high nibbles never count
  // The font loads at spacing 3 from StartUpScreen, which is where the space's width of 3 comes
  // from.
  FontFixture f(file);

  const FontSlot& slot = f.fonts.slots[0];
  // The glyph index is the code minus 31, so index 1 is the space.
  auto entry = [&](char c) { return slot.glyphs[static_cast<size_t>(c - 31)]; };
  EXPECT_EQ(entry(' ').points, std::string("\x12\x34"));
  EXPECT_EQ(entry(' ').width, 3);
  EXPECT_EQ(entry('i').points, std::string("\x20\xA0"));
  EXPECT_EQ(entry('i').width, 0);
  EXPECT_EQ(entry('!').points, "");
  EXPECT_EQ(entry('!').width, 7);
  EXPECT_EQ(entry('"').width, 0);
  EXPECT_EQ(entry('#').points, std::string("\x01\x02\x35"));
  // Width 5 is the low nibble of the third point, 0x35.
  EXPECT_EQ(entry('#').width, 5);
  EXPECT_EQ(entry('$').width, 15);
  EXPECT_EQ(slot.glyphs[0].points, "");  // code 31 is never loaded
  EXPECT_EQ(slot.glyphs[0].width, 0);
}

TEST(GfnFont, FindsFilesWhateverTheirCase) {
  GfnFile file(3);
  file.Glyph('A', {0x00, 0x40});
  // The fixture asks for HELV12 in capitals, yet the lower-case file on disk is still found.
  FontFixture f(file, "helv12.gfn");
  EXPECT_EQ(f.fonts.slots[0].glyphs['A' - 31].width, 0);
  EXPECT_EQ(f.fonts.slots[0].glyphs['A' - 31].points.size(), 2u);
}

TEST(GfnFont, SelectFontIgnoresNumbersOutsideTheTable) {
  show::ScreenState screen;
  screen[show::ScreenWord::FontCount] = 1;
  screen[show::ScreenWord::CurrentFont] = 0;
  // Font numbers run from 1 to FontCount, so 0 and 2 are outside and leave CurrentFont as it was.
  SelectFont(screen, 0);
  EXPECT_EQ(screen[show::ScreenWord::CurrentFont], 0);
  SelectFont(screen, 2);
  EXPECT_EQ(screen[show::ScreenWord::CurrentFont], 0);
  screen[show::ScreenWord::FontCount] = 3;
  SelectFont(screen, 3);
  // CurrentFont holds the number minus one, so font 3 of 3 is stored as 2.
  EXPECT_EQ(screen[show::ScreenWord::CurrentFont], 2);
}

TEST(GfnFont, SpacingSetLaterLeavesTheLoadedSpaceAlone) {
  FontFixture f(GfnFile(3));
  SetCharSpacing(f.screen, 4);
  EXPECT_EQ(f.screen[show::ScreenWord::CharSpacing], 4);
  // Index 1 is the space, whose width was fixed at 3 when the font loaded.
  EXPECT_EQ(f.fonts.slots[0].glyphs[1].width, 3);
}

struct BadFile {
  const char* name;
  std::string bytes;
  std::string message;  // the start of the fatal error's message
};

// Builds a header record of `length` bytes followed by records 2 to 96 of zeros, 96 records in
// all, and writes bad_count into the count byte of record bad_record.
std::string WellFormed(int length, int bad_record = -1, int bad_count = 0) {
  std::string header = std::to_string(length) + "\r\n";
  header.resize(static_cast<size_t>(length), ' ');
  std::string bytes = header;
  for (int r = 2; r <= 96; ++r) {
    std::string record(static_cast<size_t>(length), '\0');
    if (r == bad_record) record[0] = static_cast<char>(bad_count);
    bytes += record;
  }
  return bytes;
}

TEST(GfnFont, RejectsBrokenFilesWithAFatalError) {
  // The count case needs 1 + 4 bytes in a 4-byte record, and the 95-record case cuts the file to
  // the header plus 94 records. Each message is matched only as a prefix.
  const std::vector<BadFile> cases = {
      {"count equal to the record length", WellFormed(4, 40, 4), "Illegal function call"},
      {"record length 1", "1," + std::string(95, '\0'), "Illegal function call"},
      {"no number", "abc\r\n" + std::string(2000, '\0'), "Bad font file X.GFN"},
      {"zero", "0\r\n" + std::string(2000, '\0'), "Bad font file X.GFN"},
      {"negative", "-5\r\n" + std::string(2000, '\0'),
       "Bad font file X.GFN: the header holds no positive record length"},
      {"beyond 16 bits", "40000\r\n" + std::string(2000, '\0'),
       "Bad font file X.GFN: the record length is larger than 32767"},
      {"number run into a NUL byte", "20" + std::string(2000, '\0'),
       "Bad font file X.GFN: the record length is not followed by a line end, a blank or a comma"},
      {"shorter than its header", "  3\r\n" + std::string(300, '\0'), "Bad font file X.GFN"},
      {"95 records", WellFormed(4).substr(0, 95 * 4), "Bad font file X.GFN"},
      {"empty", "", "Bad font file X.GFN"},
  };
  for (const BadFile& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh directory and machine for each case keep one case's file from being read by the
    // next.
    testing::TempDirectory dir;
    std::ofstream(dir.path() / "X.GFN", std::ios::binary) << c.bytes;
    platform::MachineOptions options = testing::TestMachine::Defaults();
    options.directory = dir.path();
    testing::TestMachine t(options);
    show::ScreenState screen;
    screen[show::ScreenWord::FontCount] = 1;
    FontTable fonts;
    fonts.slots.resize(1);
    try {
      LoadFont(t.machine, screen, fonts, "X");
      ADD_FAILURE() << "loaded";
    } catch (const show::FatalError& e) {
      // rfind at position 0 returns 0 only when the message begins with the expected text.
      EXPECT_EQ(e.message().rfind(c.message, 0), 0u) << e.message();
      // The report is message and detail: the file is named once.
      EXPECT_EQ(e.message().find("X.GFN") == std::string::npos, e.detail() == "X.GFN");
    }
    // Index 34 is code 65, the letter A.
    EXPECT_EQ(fonts.slots[0].glyphs[34].points, "");  // nothing half-loaded
  }
}

TEST(GfnFont, MissingFileIsFileNotFound) {
  testing::TempDirectory dir;
  platform::MachineOptions options = testing::TestMachine::Defaults();
  options.directory = dir.path();
  testing::TestMachine t(options);
  show::ScreenState screen;
  FontTable fonts;
  fonts.slots.resize(1);
  try {
    LoadFont(t.machine, screen, fonts, "HELV12");
    FAIL() << "loaded";
  } catch (const show::FatalError& e) {
    // The whole message must match, with nothing about font files added.
    EXPECT_EQ(e.message(), "File not found");
  }
}

// The shipped font keeps the promises the renderers rely on: every printable character is there,
// and every stroke is a horizontal or vertical bar, so upright and italic text draw the same
// letters.
TEST(GfnFont, ShippedHelv12HasBarsOnlyForEveryCharacter) {
  ShippedFontFixture f;
  const FontTable& fonts = f.fonts;
  for (int code = 33; code <= 126; ++code) {
    SCOPED_TRACE(code);
    const std::string& points = fonts.slots[0].glyphs[static_cast<size_t>(code - 31)].points;
    ASSERT_FALSE(points.empty());
    // Points come in pairs, one pair per stroke.
    ASSERT_EQ(points.size() % 2, 0u);
    for (size_t i = 0; i < points.size(); i += 2) {
      auto a = static_cast<uint8_t>(points[i]);
      auto b = static_cast<uint8_t>(points[i + 1]);
      // The high nibble is the row and the low nibble the column, so a pair sharing one of them is
      // a horizontal or vertical bar.
      EXPECT_TRUE((a & 0x0F) == (b & 0x0F) || (a >> 4) == (b >> 4));
    }
  }
  // The space keeps the width 3 it took from the spacing at load time.
  EXPECT_EQ(fonts.slots[0].glyphs[1].width, 3);
}

}  // namespace
}  // namespace vortelle::text
