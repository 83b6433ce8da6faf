#include <gtest/gtest.h>

#include <string>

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
  images::ColourPicture picture{platform::kScreenWidth, platform::kScreenHeight, {}};
  picture.colours.assign(static_cast<size_t>(picture.width * picture.height), kGreen);
  std::vector<uint8_t> pcx = images::EncodePcx(picture).value();
  dir.Write("p.pcx", std::string(pcx.begin(), pcx.end()));
}

int CentreColour(const ShowRun& run) {
  // Text mode leaves display memory alone, so the last graphics screen is still there.
  return run.machine->video().PixelColour(platform::kFrontPage, 320, 175);
}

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
  ShowRun once;
  WritePicture(once.dir);
  EXPECT_EQ(once.Play("LOAD P.PCX 2\r\nSEND 2\r\nFADE 01\r\n"), runner::kExitOk);
  EXPECT_EQ(CentreColour(once), kGreen);
}

TEST(PlayerPictures, LoadFailuresEndTheShowWithTheirMessage) {
  const std::pair<std::string, std::string> kCases[] = {
      {"LOAD NOPE.PCX 2\r\n", "An Error has occured loading file NOPE.PCX"},
      {"LOAD \"p.pcx\" 2\r\n", "An Error has occured loading file \"p.pcx\""},
  };
  for (const auto& [script, message] : kCases) {
    ShowRun run;
    WritePicture(run.dir);
    EXPECT_EQ(run.Play(script), runner::kExitShowFailure) << script;
    EXPECT_EQ(run.err.str(), message + "\n");
    EXPECT_EQ(run.machine->Mode(), platform::DisplayMode::Text80x25);
    EXPECT_EQ(run.machine->console().RowText(1), message);
  }
  ShowRun quiet;
  EXPECT_EQ(quiet.Play("LOAD NOPE.PCX 0\r\nLOAD NOPE.PCX 11\r\n"), runner::kExitOk);
}

}  // namespace
}  // namespace vortelle::runner
