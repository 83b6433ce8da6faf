/*
 * Runs the built vortelle binary through a shell on a seven-line show to check --start-at: shots
 * taken after a late start must match a full run's, badly formed moments must be usage errors with
 * exit code 2, and --start-at with --stop-at must record only that stretch.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "../runner/show_fixture.hpp"
#include "support/shell.hpp"
#include "support/temp_directory.hpp"

namespace vortelle {
namespace {

const std::filesystem::path kBinary = std::filesystem::path(VORTELLE_BINARY_DIR) / "src/vortelle";

// 2>&1 folds the error stream into output, so a test sees every message in one string.
testing::ShellResult Vortelle(const std::string& arguments) {
  return testing::RunShell(kBinary.string() + " " + arguments + " 2>&1");
}

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class StartAt : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipped, not failed, when the build has no binary.
    if (!std::filesystem::exists(kBinary)) GTEST_SKIP() << "no vortelle binary in this build";
    dir.Write("HELV12.GFN", testing::EmptyFont());
    // Line 5 first runs at tick 90 + 2 x 18 + ... on the virtual clock.
    dir.Write("SHOW.SPT", "CLR 1,2\nDELAY 2\nCLR 3,4\nDELAY 2\nCLR 5,1\nBORDER 14\nDELAY 3\n");
    // The trailing blank lets each test append its own options.
    run = "--headless -C " + testing::Quoted(dir.path()) + " SHOW.SPT ";
  }
  std::string Shot(const std::string& name) { return (dir.path() / name).string(); }

  testing::TempDirectory dir;
  std::string run;
};

TEST_F(StartAt, ScreenshotsEqualThoseOfTheFullRun) {
  // The full run's picture at tick 200 is the reference for every late start.
  ASSERT_EQ(Vortelle(run + "--screenshot-at 200=" + Shot("full.png")).exit_code, 0);
  for (const char* moment : {"6", "0:06.5", "line:5"}) {
    testing::ShellResult taken =
        Vortelle(run + "--start-at " + moment + " --screenshot-at 200=" + Shot("part.png"));
    ASSERT_EQ(taken.exit_code, 0) << moment << ": " << taken.output;
    EXPECT_EQ(ReadFile(Shot("part.png")), ReadFile(Shot("full.png"))) << moment;
  }
}

TEST_F(StartAt, WrongMomentsAreUsageErrors) {
  const std::pair<std::string, std::string> kCases[] = {
      {"--start-at 1:75", "--start-at 1:75: give seconds"},
      {"--start-at soon", "--start-at soon: give seconds"},
      {"--start-at line:0", "line:0: give seconds"},
      {"--start-at line:99", "--start-at line:99: the show never runs that line"},
      {"--start-at 10 --screenshot-at 20=" + Shot("x.png"), "--screenshot-at 20:"},
      {"--stop-at 3", "--stop-at requires --record"},
  };
  for (const auto& [arguments, says] : kCases) {
    testing::ShellResult result = Vortelle(run + arguments);
    EXPECT_EQ(result.exit_code, 2) << arguments;
    EXPECT_NE(result.output.find(says), std::string::npos) << result.output;
  }
}

// Records the stretch from second 6 to second 8 at 10 frames a second.
TEST_F(StartAt, RecordsOnlyThePartAsked) {
  const std::string video = Shot("part.y4m");
  testing::ShellResult recorded =
      Vortelle("-C " + testing::Quoted(dir.path()) + " SHOW.SPT --record " + video +
               " --fps 10 --quiet --start-at 6 --stop-at 8");
  ASSERT_EQ(recorded.exit_code, 0) << recorded.output;
  const std::string frames = ReadFile(video);
  // Counts the FRAME markers that start each frame of the y4m stream.
  size_t count = 0;
  for (size_t at = frames.find("FRAME"); at != std::string::npos;
       at = frames.find("FRAME", at + 1)) {
    ++count;
  }
  // Two seconds and the one-second still at the end, ten frames a second.
  EXPECT_NEAR(static_cast<double>(count), 30.0, 1.0);
}

}  // namespace
}  // namespace vortelle
