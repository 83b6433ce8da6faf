/*
 * Plays whole scripts through ShowRun with a real PCX file on disk, then checks what reached the
 * display and the error stream. WritePicture encodes a full-screen picture in one colour.
 * CentreColour reads the front page's middle pixel after the show, which tells whether the picture
 * was drawn. The cases cover slot numbers and FADE positions, slots emptied by LOOP, load failures
 * that give the show's message plus a reason naming the directory searched, and warnings for files
 * that load but cannot be drawn.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "images/pcx_header.hpp"
#include "images/pcx_writer.hpp"
#include "runner/exit_codes.hpp"
#include "runner/player.hpp"
#include "runner/show_fixture.hpp"
#include "show/show_errors.hpp"

namespace vortelle::runner {
namespace {

using testing::ShowRun;

constexpr int kGreen = 2;

// A full-screen picture in one colour, as P.PCX in the show's directory.
void WritePicture(const testing::TempDirectory& dir) {
  // The file is written as lower-case p.pcx. Scripts that say LOAD P.PCX still load it, while the
  // failure reasons quote the name as it is on disk.
  images::ColourPicture picture{platform::kScreenWidth, platform::kScreenHeight, {}};
  // Every pixel gets colour 2, so any single pixel can show whether the picture was drawn.
  picture.colours.assign(static_cast<size_t>(picture.width * picture.height), kGreen);
  std::vector<uint8_t> pcx = images::EncodePcx(picture).value();
  dir.Write("p.pcx", std::string(pcx.begin(), pcx.end()));
}

// 320,175 is the middle of the 640 by 350 screen.
int CentreColour(const ShowRun& run) {
  // Text mode leaves display memory alone, so the last graphics screen is still there.
  return run.machine->video().PixelColour(platform::kFrontPage, 320, 175);
}

// FADE reads the slot from its seventh and eighth characters, so "FADE 5" reads nothing and draws
// nothing. CLEAR 1 empties slot 1 before SEND, while CLEAR 0 leaves it alone.
TEST(PlayerPictures, SlotNumbersAndFadePositionsReachThePictures) {
  struct Case {
    std::string script;
    bool green;  // the picture reached the screen
  };
  const Case kCases[] = {
      {"load p.pcx 1\r\nSEND 1\r\nFADE 01\r\n", true},
      {"LOAD P.PCX 1\r\nSEND 1\r\nFADE 05\r\n", true},
      {"LOAD P.PCX 1\r\nSEND 1\r\nFADE  5\r\n", true},
      {"LOAD P.PCX 1\r\nSEND 1\r\nFADE 5\r\n", false},   // the digit is the 6th character
      {"LOAD P.PCX 6\r\nSEND 6\r\nFADE 01\r\n", false},  // SEND reaches slots 1 to 5 only
      {"LOAD P.PCX 1\r\nCLEAR 0\r\nSEND 1\r\nFADE 01\r\n", true},
      {"LOAD P.PCX 1\r\nCLEAR 1\r\nSEND 1\r\nFADE 01\r\n", false},
  };
  for (const Case& c : kCases) {
    ShowRun run;
    WritePicture(run.dir);
    EXPECT_EQ(run.Play(c.script), runner::kExitOk) << c.script << run.err.str();
    EXPECT_EQ(CentreColour(run) == kGreen, c.green) << c.script;
  }
}

TEST(PlayerPictures, PicturesDoNotSurviveLoop) {
  ShowRun run;
  WritePicture(run.dir);
  testing::PlayOptions options;
  options.passes = 2;
  // The first pass loads slot 2 after showing it; the second shows it again, empty by then.
  EXPECT_EQ(run.Play("SEND 2\r\nFADE 01\r\nLOAD P.PCX 2\r\nLOOP\r\n", options), runner::kExitOk);
  EXPECT_NE(CentreColour(run), kGreen);
  // This is the control case: the same picture, loaded before SEND in one pass, does reach the
  // screen.
  ShowRun once;
  WritePicture(once.dir);
  EXPECT_EQ(once.Play("LOAD P.PCX 2\r\nSEND 2\r\nFADE 01\r\n"), runner::kExitOk);
  EXPECT_EQ(CentreColour(once), kGreen);
}

// Each failure ends the run with kExitShowFailure. The show's message comes first, then one
// "vortelle: " line with the file, the script position and the reason, with exactly two line ends
// in all. The text screen shows the message on row 1 and leaves row 2 blank.
TEST(PlayerPictures, LoadFailuresGiveTheShowsMessageAndTheReasonOnTheTerminal) {
  struct Case {
    std::string script;
    std::string message;  // the show's own, on its screen and the terminal
    std::string reason;   // the terminal's next line, after "vortelle: "; DIR for the directory
    // The last case drops free memory to 100 bytes so the load runs out. Its reason is checked
    // only up to "it needs ".
    int64_t free_memory = platform::Dos::kDefaultFreeMemory;
  };
  const Case kCases[] = {
      {"LOAD NOPE.PCX 2\r\n", "An Error has occured loading file NOPE.PCX",
       "NOPE.PCX (VORTELLE.SPT, line 1): not found in DIR"},
      {"BORDER 1\r\nLOAD PP.PCX 2\r\n", "An Error has occured loading file PP.PCX",
       "PP.PCX (VORTELLE.SPT, line 2): not found in DIR; p.pcx is there"},
      {"LOAD \"p.pcx\" 2\r\n", "An Error has occured loading file \"p.pcx\"",
       "\"p.pcx\" (VORTELLE.SPT, line 1): not found in DIR; p.pcx is there"},
      {"LOAD NODIR\\P.PCX 2\r\n", "An Error has occured loading file NODIR\\P.PCX",
       "NODIR\\P.PCX (VORTELLE.SPT, line 1): the directory NODIR is not found in DIR"},
      {"LOAD BIG.PCX 2\r\n", "An Error has occured loading file BIG.PCX",
       "BIG.PCX (VORTELLE.SPT, line 1): larger than the 65533 bytes a slot holds (65534 bytes)"},
      {"LOAD P.PCX 2\r\n", "Ran Out of memory for PCX arrays",
       "P.PCX (VORTELLE.SPT, line 1): it needs ", 100},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.script);
    ShowRun run;
    WritePicture(run.dir);
    // BIG.PCX is 65534 bytes, one more than the 65533 a slot holds.
    run.dir.Write("BIG.PCX", std::string(65'534, '\0'));
    testing::PlayOptions options;
    options.machine.free_memory = c.free_memory;
    EXPECT_EQ(run.Play(c.script, options), runner::kExitShowFailure);
    std::string reason = c.reason;
    // The placeholder "DIR" is replaced with the run's directory: dir + 4 skips " in " to land on
    // the three letters.
    if (size_t dir = reason.find(" in DIR"); dir != std::string::npos) {
      reason.replace(dir + 4, 3, run.dir.path().lexically_normal().string());
    }
    const std::string expected = c.message + "\nvortelle: " + reason;
    const std::string err = run.err.str();
    EXPECT_EQ(err.substr(0, expected.size()), expected);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
    EXPECT_EQ(run.machine->Mode(), platform::DisplayMode::Text80x25);
    EXPECT_EQ(run.machine->console().RowText(1), c.message);
    EXPECT_EQ(run.machine->console().RowText(2), "");
  }
  ShowRun quiet;
  // Loads into slots 0 and 11 of a missing file end the show normally, with no failure.
  EXPECT_EQ(quiet.Play("LOAD NOPE.PCX 0\r\nLOAD NOPE.PCX 11\r\n"), runner::kExitOk);
}

TEST(PlayerPictures, PicturesThatLoadButWillNotDrawRightAreWarnedOfOnce) {
  images::ColourPicture picture{platform::kScreenWidth, platform::kScreenHeight, {}};
  picture.colours.assign(static_cast<size_t>(picture.width * picture.height), kGreen);
  const std::vector<uint8_t> pcx = images::EncodePcx(picture).value();
  // The header of the valid picture is reused with only its bits per pixel and plane count
  // changed, followed by one data byte.
  images::PcxHeader many_colours = images::ReadPcxHeader(pcx);
  many_colours.bits_per_pixel = 8;
  many_colours.planes = 1;
  const auto many_colours_header = images::PcxHeaderBytes(many_colours);
  const std::pair<std::string, std::string> kCases[] = {
      {"", "empty (0 bytes)"},
      {"\x89PNG\r\n\x1A\n" + std::string(100, '\0'), "not a PCX picture but a PNG picture"},
      {"\x0A\x05\x01", "truncated: 3 bytes, less than the 128-byte PCX header"},
      {std::string(pcx.begin(), pcx.begin() + static_cast<std::ptrdiff_t>(pcx.size() / 2)),
       "truncated: the picture data ends in row "},
      {std::string(many_colours_header.begin(), many_colours_header.end()) + "\x01",
       "not a 16-colour four-plane PCX (8 bits a pixel in 1 plane)"},
  };
  for (const auto& [bytes, problem] : kCases) {
    SCOPED_TRACE(problem);
    for (bool warnings : {true, false}) {
      ShowRun run;
      run.dir.Write("X.PCX", bytes);
      testing::PlayOptions options;
      options.warnings = warnings;
      // Loaded twice and in two passes: said once.
      options.passes = 2;
      EXPECT_EQ(run.Play("LOAD X.PCX 1\r\nLOAD X.PCX 2\r\nSEND 1\r\nLOOP\r\n", options),
                runner::kExitOk);
      const std::string expected = "vortelle: warning: X.PCX: " + problem;
      const std::string err = run.err.str();
      if (warnings) {
        EXPECT_TRUE(err.starts_with(expected)) << err;
        EXPECT_TRUE(err.ends_with(" (VORTELLE.SPT, line 1)\n")) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
      } else {
        EXPECT_EQ(err, "");
      }
    }
  }
  // A whole, valid picture writes nothing to the error stream.
  ShowRun whole;
  WritePicture(whole.dir);
  EXPECT_EQ(whole.Play("LOAD P.PCX 1\r\n"), runner::kExitOk);
  EXPECT_EQ(whole.err.str(), "");
}

}  // namespace
}  // namespace vortelle::runner
