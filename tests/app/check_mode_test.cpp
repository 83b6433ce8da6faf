// vortelle --check --run: the show's length as the headless player plays it, where it stops, and a
// run that would take too long stopped on the wall clock.
#include "app/check_mode.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.hpp"
#include "app/host_stack.hpp"
#include "check/check_run.hpp"
#include "hosts/headless/headless_stack.hpp"
#include "platform/machine.hpp"
#include "runner/exit_codes.hpp"
#include "runner/player.hpp"
#include "runner/show_fixture.hpp"
#include "support/temp_directory.hpp"

namespace vortelle {
namespace {

namespace fs = std::filesystem;

// Builds the options the way the real command line would: the program name, --headless and -C with
// the test's directory come first, and the extra arguments follow, so a later argument can still
// change what these set. If the parse fails, the parser's own text is recorded as a test failure.
app::AppOptions Options(const fs::path& directory, const std::vector<std::string>& more) {
  std::vector<std::string> arguments = {"vortelle", "--headless", "-C", directory.string()};
  arguments.insert(arguments.end(), more.begin(), more.end());
  std::vector<const char*> argv;
  // argv holds pointers into the strings of `arguments`, so that vector must stay unchanged until
  // ParseCommandLine has returned.
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  app::Outcome<app::AppOptions> options =
      app::ParseCommandLine(static_cast<int>(argv.size()), argv.data());
  EXPECT_TRUE(options) << options.error().text;
  return *options;
}

// The tick the headless player ends at with these options.
uint32_t HeadlessEnd(const app::AppOptions& options) {
  std::ostringstream out, err;
  app::Outcome<std::unique_ptr<hosts::TickEventsHost>> host =
      app::MakeHost(options, "VORTELLE.SPT", {}, err);
  EXPECT_TRUE(host);
  platform::Machine machine(**host, app::MachineOptionsFor(options, out, err));
  runner::PlayerOptions player_options;
  // One pass makes the player stop after playing the show once, so the clock's tick count
  // afterwards is the show's length as the headless player plays it.
  player_options.passes = 1;
  runner::Player(machine, player_options).Run();
  return machine.clock().Ticks();
}

// The tick count of the report's note: "... (1672 ticks, ...".
uint32_t ReportedTicks(const std::string& report) {
  // The number is found backwards from the fixed suffix: rfind looks for the last '(' before it,
  // and the text between is parsed. For "(1672 ticks, the splash screen included", open is the '('
  // and the substring is "1672".
  const size_t ticks = report.find(" ticks, the splash screen included");
  const size_t open = report.rfind('(', ticks);
  EXPECT_NE(ticks, std::string::npos) << report;
  return static_cast<uint32_t>(std::stoul(report.substr(open + 1, ticks - open - 1)));
}

TEST(CheckRun, TheShowPlaysAsLongAsTheHeadlessPlayerPlaysIt) {
  testing::TempDirectory dir;
  dir.Write("HELV12.GFN", testing::EmptyFont());
  dir.Write("VORTELLE.SPT", "CLR 3,2\r\nFADE 13\r\nKALID 40\r\nPAUSE\r\nDELAY 2\r\nCLR 1,4\r\n");
  // Three runs: default options, --speed max and --pause-ticks 30. Each run compares check mode's
  // reported ticks with the end tick of a plain headless run, so the report has to follow both the
  // speed and the pause length.
  for (const std::vector<std::string>& more :
       std::vector<std::vector<std::string>>{{}, {"--speed", "max"}, {"--pause-ticks", "30"}}) {
    app::AppOptions options = Options(dir.path(), more);
    const uint32_t played = HeadlessEnd(options);
    // Only check and run are added to the same options, so the two measurements differ in nothing
    // but the mode.
    options.check = options.run = true;
    std::ostringstream report;
    EXPECT_EQ(app::RunCheckMode(options, report), runner::kExitOk) << report.str();
    EXPECT_EQ(ReportedTicks(report.str()), played) << report.str();
  }
}

TEST(CheckRun, AShowThatStopsEarlyIsToldWithItsLineAndReason) {
  testing::TempDirectory dir;
  dir.Write("HELV12.GFN", testing::EmptyFont());
  dir.Write("VORTELLE.SPT", "DELAY 1\r\nLOAD NONE.PCX 1\r\nDELAY 1\r\n");
  app::AppOptions options = Options(dir.path(), {"--check", "--run"});
  std::ostringstream report;
  EXPECT_EQ(app::RunCheckMode(options, report), runner::kExitShowFailure);
  EXPECT_NE(report.str().find("note: playing, the show stops after 6.2 seconds, at line 2: An "
                              "Error has occured loading file NONE.PCX"),
            std::string::npos)
      << report.str();
}

TEST(CheckRun, ARunOutOfWallTimeStopsAtTheLineItReached) {
  testing::TempDirectory dir;
  dir.Write("HELV12.GFN", testing::EmptyFont());
  std::string script;
  for (int i = 0; i < 100; ++i) script += "KALID 5\r\n";
  dir.Write("VORTELLE.SPT", script);
  std::ostringstream quiet;
  platform::MachineOptions machine_options =
      app::MachineOptionsFor(Options(dir.path(), {}), quiet, quiet);
  const std::unique_ptr<hosts::TickEventsHost> host = hosts::MakeHeadlessStack({});
  platform::Machine machine(*host, machine_options);
  // A wall-clock limit of 0 milliseconds runs out at once, so the run stops as out of time while
  // it is still on the first of the hundred KALID lines.
  const check::CheckedRun run = check::RunShowForCheck(machine, "", std::chrono::milliseconds(0));
  EXPECT_TRUE(run.out_of_time);
  EXPECT_EQ(run.ending, runner::ShowEnding::Stopped);
  EXPECT_EQ(run.line_number, 1);
}

}  // namespace
}  // namespace vortelle
