/*
 * Runs the show checker over the demo show and over folders built for each test, and pins down
 * what it reports. Check gives each folder a fresh test machine, runs CheckShow and keeps each
 * diagnostic together with its source line. Describe formats such a list so a failed expectation
 * prints it. ShowDirectory lays out the font, a script and pictures that are good, too big or of
 * the wrong kind. The tests cover a fixture of known mistakes in order, one-line scripts,
 * fixed-column numbers, centring suggestions replayed through the checker, start-up failures and
 * where FormatDiagnostic puts its caret.
 */
#include "check/checker.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "images/pcx_writer.hpp"
#include "runner/show_fixture.hpp"
#include "support/temp_directory.hpp"
#include "support/test_machine.hpp"

namespace vortelle::check {
namespace {

namespace fs = std::filesystem;

// Fixtures and the demo show are read relative to this root, so the tests do not depend on the
// working directory.
const fs::path kSource = VORTELLE_SOURCE_DIR;

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Found {
  Diagnostic diagnostic;
  std::string line;
};

// tail goes straight to CheckShow and, as the start-up test shows, can name the script to check.
// free_memory lets a test shrink the memory the player starts with, and the mistakes fixture runs
// with 12,288 bytes.
std::vector<Found> Check(const fs::path& directory, std::string_view tail = "",
                         int64_t free_memory = platform::Dos::kDefaultFreeMemory) {
  platform::MachineOptions options = testing::TestMachine::Defaults();
  options.directory = directory;
  options.free_memory = free_memory;
  testing::TestMachine t(options);
  std::vector<Found> found;
  CheckShow(t.machine, tail, [&found](const Diagnostic& d, std::string_view line) {
    found.push_back({d, std::string(line)});
  });
  return found;
}

// Concatenates the formatted diagnostics so a failed expectation prints everything the checker
// said, not just a count.
std::string Describe(const std::vector<Found>& found) {
  std::string text;
  for (const Found& f : found) text += FormatDiagnostic(f.diagnostic, f.line);
  return text;
}

// A directory with the demo's font, a script and the pictures the mistakes fixture loads.
struct ShowDirectory {
  // SMALL.PCX is a real encoded 640 x 350 picture. BIG.PCX is 70,000 zero bytes, which the fixture
  // expects to be too big for a slot. MONO.PCX is a short file of header bytes.
  explicit ShowDirectory(std::string_view script) {
    dir.Write("HELV12.GFN", ReadText(kSource / "examples/demo/HELV12.GFN"));
    dir.Write("VORTELLE.SPT", script);
    images::ColourPicture picture{640, 350, std::vector<uint8_t>(640 * 350, 0)};
    const std::vector<uint8_t> small = images::EncodePcx(picture).value();
    dir.Write("SMALL.PCX", std::string(small.begin(), small.end()));
    dir.Write("BIG.PCX", std::string(70'000, '\0'));
    std::string mono(130, '\0');
    mono[0] = 0x0A, mono[2] = 1, mono[3] = 8, mono[65] = 1;  // 256 colours in one plane
    dir.Write("MONO.PCX", mono);
  }
  // Although this member is declared after the constructor, it is built before the constructor's
  // body runs, so the folder exists when Write is called.
  testing::TempDirectory dir;
};

TEST(Checker, TheDemoShowChecksClean) {
  const std::vector<Found> found = Check(kSource / "examples/demo");
  EXPECT_TRUE(found.empty()) << Describe(found);
}

// Entries follow the order in which the checker reports, one per mistake in the fixture, so a
// repeated or missing report fails the size check.
TEST(Checker, FindsEveryMistakeOfTheFixtureOnce) {
  ShowDirectory show(ReadText(kSource / "tests/fixtures/check/MISTAKES.SPT"));
  struct Expected {
    int64_t line;
    Severity severity;
    std::string fragment;
  };
  const Severity E = Severity::Error, W = Severity::Warning, N = Severity::Note;
  (void)N;
  const Expected kExpected[] = {
      {2, W, "slot 11 does not exist"},
      {5, E, "picture `SMAL.PCX` not found"},
      {6, E, "has 70000 bytes, more than a slot holds"},
      {7, W, "not a 16-colour four-plane PCX picture (8 bits per pixel, 1 plane)"},
      {8, E, "\"Ran Out of memory for PCX arrays\": with 3 pictures held"},
      {9, E, "with ERROR"},
      {10, W, "slot 3 holds no picture here"},
      {11, W, "SEND 7 does nothing"},
      {12, W, "`FADDE` is no command, so the player skips this line: did you mean `FADE`?"},
      {13, W, "`FADEE` runs FADE"},
      {14, W, "(``), so this runs no effect: write `FADE  5`"},
      {15, W, "(`2`), so this runs effect 2: write `FADE  12`"},
      {16, W, "FADE 25 runs no effect"},
      {17, W, "(` 1`), so this paints in colour 1"},
      {18, W, "CLR 9 paints nothing"},
      {19, W, "(`14`), so this sets colour 14"},
      {20, W, "background colour 20 is no colour"},
      {21, E, "\"Illegal function call\": COLOR needs a comma"},
      {22, W, "row 30 is off the screen"},
      {23, W, "(`12`), so this waits 12 seconds"},
      {24, W, "BORDER draws in colour 15"},
      {26, W,
       "no closing quote: FPRNT leaves out the last character of the line and writes "
       "`Hell`"},
      {29, W, "lands off-centre at size 3, bold"},
      {31, W, "runs off the right edge of the 640 x 350 screen at size 3, bold"},
      {34, W, "cannot draw `\\x09`"},
      {35, W, "a byte above 127: the font has no characters"},
      {37, W, "its last 17 characters continue on the next row"},
      {38, W, "a byte above 127: PRINT shows each byte"},
      {39, W, "the horizontal word is `LEFT `, not `LEFT`"},
      {41, W, "never runs: LOOP on line 40 starts the show over"},
  };
  const std::vector<Found> found = Check(show.dir.path(), "", 12'288);
  // ASSERT stops the test when the counts differ, which also keeps kExpected[i] in range in the
  // loop below.
  ASSERT_EQ(found.size(), std::size(kExpected)) << Describe(found);
  for (size_t i = 0; i < found.size(); ++i) {
    const Diagnostic& d = found[i].diagnostic;
    EXPECT_EQ(d.line, kExpected[i].line) << Describe({found[i]});
    EXPECT_EQ(d.severity, kExpected[i].severity) << Describe({found[i]});
    EXPECT_NE(d.message.find(kExpected[i].fragment), std::string::npos) << Describe({found[i]});
  }
  // The FPRNT that runs off the screen says where the player really puts it.
  EXPECT_NE(found[23].diagnostic.message.find("RIGHT places text by its width at size 1"),
            std::string::npos);
}

// Each script here must draw exactly one diagnostic, with the given severity and a message
// containing the fragment; every case gets a fresh folder.
TEST(Checker, LinesOfTheirOwn) {
  struct Case {
    std::string script;
    Severity severity;
    std::string fragment;
  };
  const Case kCases[] = {
      {"SEND 99999\n", Severity::Error, "\"Overflow\""},
      {"LOCATE LEFT\n", Severity::Error, "LOCATE needs a comma"},
      {"BOLD\n", Severity::Warning, "did you mean `BOLD ON` or `BOLD OFF`?"},
      {"Title card\n", Severity::Warning, "(begin a comment with REM)"},
      {"LOCATE LEFT,STAY\n", Severity::Note, "so FPRNT keeps its last vertical position"},
      {"SIZE 1\nLOCATE MIDDLE,TOP\nFPRNT \"" + std::string(100, 'W') + "\"\n", Severity::Warning,
       "runs off the left and right edge"},
  };
  for (const Case& c : kCases) {
    ShowDirectory show(c.script);
    const std::vector<Found> found = Check(show.dir.path());
    ASSERT_EQ(found.size(), 1u) << c.script << Describe(found);
    EXPECT_EQ(found[0].diagnostic.severity, c.severity) << Describe(found);
    EXPECT_NE(found[0].diagnostic.message.find(c.fragment), std::string::npos) << Describe(found);
  }
  // After KALID the figure decides where an unplaced FPRNT goes: nothing to say about it.
  ShowDirectory show("KALID 3\nSIZE 9\nFPRNT \"Anywhere\"\n");
  EXPECT_TRUE(Check(show.dir.path()).empty());
}

// FADE, DELAY and BORDER read two fixed columns; digits that start a column early but say the
// number the player reads are what authors write, and only a different number is a surprise.
TEST(Checker, FixedColumnsWarnOnlyWhereThePlayerReadsAnotherNumber) {
  // The flag says whether exactly one diagnostic is expected. FADE 05, FADE  5, DELAY 01 and
  // BORDER 04 read as the number written and stay silent. Each of the others, such as DELAY10 or
  // FADE 05 followed by text, must draw one.
  const std::pair<std::string, bool> kCases[] = {
      {"FADE 05\n", false},  {"DELAY 01\n", false}, {"BORDER 04\n", false},
      {"FADE  5\n", false},  {"FADE 15\n", true},   {"FADE 5\n", true},
      {"FADE 0005\n", true}, {"DELAY10\n", true},   {"FADE 05 x\n", true},
  };
  for (const auto& [script, warns] : kCases) {
    ShowDirectory show(script);
    const std::vector<Found> found = Check(show.dir.path());
    EXPECT_EQ(found.size(), warns ? 1u : 0u) << script << Describe(found);
  }
}

// MIDDLE centres by the width at size 1, blanks included; the checker measures where the strokes
// land as the player draws them, and the padding it suggests centres the text when written in.
TEST(Checker, OffCentreTextGetsPaddingThatCentresIt) {
  // Five sizes times four texts gives twenty combinations. One that checks clean is skipped, and
  // one that draws anything must draw only the off-centre warning.
  int suggestions = 0;
  for (const char* size : {"0.75", "1", "1.5", "2", "3"}) {
    for (const char* text : {"Hello world", "Title", "Ends in blanks     ", "   Starts"}) {
      const std::string head = "LOCATE MIDDLE,MIDDLE\nSIZE " + std::string(size) + "\n";
      ShowDirectory show(head + "FPRNT \"" + text + "\"\n");
      const std::vector<Found> found = Check(show.dir.path());
      if (found.empty()) continue;
      ASSERT_EQ(found.size(), 1u) << Describe(found);
      const std::string& message = found[0].diagnostic.message;
      ASSERT_NE(message.find("lands off-centre"), std::string::npos) << message;
      const size_t write = message.find("write `");
      if (write == std::string::npos) continue;
      ++suggestions;
      // The suggestion sits between "write `" and a closing backtick that must end the message.
      // For a message of length L with the marker at w, it starts at w + 7 and runs L - w - 8
      // characters, stopping just before that backtick.
      const std::string line = message.substr(write + 7, message.size() - write - 8);
      ShowDirectory padded(head + line + "\n");
      EXPECT_TRUE(Check(padded.dir.path()).empty()) << line << "\n"
                                                    << Describe(Check(padded.dir.path()));
    }
  }
  // At least 8 of the 20 combinations must yield a replayed suggestion, so the loop cannot pass by
  // finding nothing to check.
  EXPECT_GE(suggestions, 8);
  // Blanks at the end are how a text is centred at size 2: the padded text checks clean.
  ShowDirectory centred("LOCATE MIDDLE,MIDDLE\nSIZE 2\nFPRNT \"Hello   \"\n");
  EXPECT_TRUE(Check(centred.dir.path()).empty()) << Describe(Check(centred.dir.path()));
}

TEST(Checker, AMissingScriptOrFontStopsTheShowAtStartUp) {
  testing::TempDirectory empty;
  // The empty folder has neither font nor script. The lower-case tail comes back upper-cased as
  // SHOW.SPT, and the font failure is reported before the script's.
  std::vector<Found> found = Check(empty.path(), "show.spt");
  ASSERT_EQ(found.size(), 2u) << Describe(found);
  EXPECT_EQ(Describe(found),
            "HELV12.GFN: error: the show stops at start-up: the font HELV12.GFN cannot be loaded: "
            "File not found\n"
            "SHOW.SPT: error: the script cannot be opened: File not found\n");
}

TEST(Checker, AnotherFontInTheFolderIsNamedWithHowToUseIt) {
  testing::TempDirectory dir;
  dir.Write("VORTELLE.SPT", "PAUSE\n");
  dir.Write("LUTBS18.GFN", ReadText(kSource / "examples/demo/HELV12.GFN"));
  const std::vector<Found> found = Check(dir.path());
  ASSERT_EQ(found.size(), 1u) << Describe(found);
  EXPECT_EQ(found[0].diagnostic.message,
            "the show stops at start-up: the font HELV12.GFN cannot be loaded: File not found; "
            "LUTBS18.GFN is here, but the player loads only HELV12.GFN: copy or rename it to "
            "HELV12.GFN");
}

// Column 10 counts bytes, so in PRINT "été" it falls on the t, because é takes two bytes. The
// terminal shows é in one column, so t is in column 9; after the blank that starts the echoed
// line, the caret follows nine blanks.
TEST(FormatDiagnostic, PutsTheCaretUnderTheColumnAsTheTerminalShowsIt) {
  const Diagnostic d{Severity::Warning, 12, 10, "look here", "dir/SHOW.SPT"};
  EXPECT_EQ(FormatDiagnostic(d, "PRINT \"\xC3\xA9t\xC3\xA9\""),
            "dir/SHOW.SPT:12:10: warning: look here\n"
            " PRINT \"\xC3\xA9t\xC3\xA9\"\n"
            "         ^\n");
  // Column 9 of the eight-character COLOR 14 is one past its end, and the caret is still drawn
  // there, just after the last character.
  const Diagnostic at_end{Severity::Error, 3, 9, "past the end", "S.SPT"};
  EXPECT_EQ(FormatDiagnostic(at_end, "COLOR 14"),
            "S.SPT:3:9: error: past the end\n COLOR 14\n         ^\n");
}

}  // namespace
}  // namespace vortelle::check
