// How a show ended, as the program tells it apart, played on the host stack the command line
// asks for.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/check_mode.hpp"
#include "app/command_line.hpp"
#include "app/host_stack.hpp"
#include "platform/machine.hpp"
#include "runner/exit_codes.hpp"
#include "runner/player.hpp"
#include "runner/show_fixture.hpp"
#include "support/temp_directory.hpp"

namespace vortelle {
namespace {

using runner::ShowEnding;

// One way a show can end: the script and extra arguments that bring it about, then the ending,
// exit code and words that the Player must report for it.
struct Case {
  const char* what;
  std::string script;
  std::string arguments;  // separated by blanks; besides --headless, --speed max and -C
  ShowEnding ending;
  int exit_code;
  std::string how;
};

TEST(ShowEnding, EachWayOutHasItsKindExitCodeAndWords) {
  // Each case ends in one way, for example: with --pause-ticks 0 and no --keys, a PAUSE can never
  // end, so the run is Starved and exits with kExitStarved; with --passes 2, the second time LOOP
  // is reached, the show stops after 2 passes.
  const Case kCases[] = {
      {"end of script", "BORDER 1\r\n", "", ShowEnding::EndOfScript, runner::kExitOk,
       "end of script"},
      {"Esc in a wait", "PAUSE\r\nBORDER 1\r\n", "--keys ESC@100 --pause-ticks 0",
       ShowEnding::Escape, runner::kExitOk, "Esc or left mouse button"},
      // The left button ends a wait as Esc does, on the script's last line too.
      {"left button", "PAUSE\r\n", "--keys LEFT@100 --pause-ticks 0", ShowEnding::Escape,
       runner::kExitOk, "Esc or left mouse button"},
      {"LOOP limit", "LOOP\r\n", "--passes 2", ShowEnding::LoopLimit, runner::kExitOk,
       "stopped at LOOP after 2 passes"},
      {"tick limit", "DELAY 9\r\n", "--max-ticks 150", ShowEnding::Stopped, runner::kExitOk,
       "tick limit 150"},
      {"starved", "PAUSE\r\n", "--pause-ticks 0", ShowEnding::Starved, runner::kExitStarved,
       "waiting for input that cannot come"},
      {"ERROR", "LOAD NOBLANK\r\n", "", ShowEnding::ScriptError, runner::kExitShowFailure, "ERROR"},
      {"Hercules", "BORDER 1\r\n", "--adapter hercules", ShowEnding::HerculesMissing,
       runner::kExitShowFailure, "Hercules graphics driver not loaded"},
      {"load failure", "LOAD NONE.PCX 1\r\n", "", ShowEnding::LoadFailure, runner::kExitShowFailure,
       "An Error has occured loading file NONE.PCX"},
      {"fatal error", "color 14\r\n", "", ShowEnding::FatalError, runner::kExitShowFailure,
       "Illegal function call: VORTELLE.SPT, line 1: color 14"},
  };
  // Each case gets its own folder and its own machine, so no state passes from one case to the
  // next.
  for (const Case& c : kCases) {
    // Failures inside the loop are labelled with the case's name.
    SCOPED_TRACE(c.what);
    testing::TempDirectory dir;
    // Every case's folder gets the font, so that none of them fails on a missing HELV12.GFN before
    // the ending under test.
    dir.Write("HELV12.GFN", testing::EmptyFont());
    dir.Write("VORTELLE.SPT", c.script);
    // The fixed arguments are the same for every case: headless, at full speed, in the temporary
    // folder; the case's own words are appended after them.
    std::vector<std::string> arguments = {"vortelle", "--headless", "--speed",
                                          "max",      "-C",         dir.path().string()};
    std::istringstream words(c.arguments);
    // Splits the case's arguments at blanks, one word per argv entry; an empty string adds
    // nothing.
    for (std::string word; words >> word;) arguments.push_back(word);
    std::vector<const char*> argv;
    // The pointers point into the strings held by arguments, which must not change while argv is
    // in use.
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    // The same parser as the binary's command line, so that each case's options reach the Player
    // as a user's would.
    const app::Outcome<app::AppOptions> options =
        app::ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    ASSERT_TRUE(options) << options.error().text;

    std::ostringstream out, err;
    app::Outcome<std::unique_ptr<hosts::TickEventsHost>> host =
        app::MakeHost(*options, "VORTELLE.SPT", {}, err);
    ASSERT_TRUE(host);
    platform::Machine machine(**host, app::MachineOptionsFor(*options, out, err));
    runner::PlayerOptions player_options;
    // Without --passes, the show plays one pass; only the LOOP case sets 2.
    player_options.passes = options->passes.value_or(1);
    runner::Player player(machine, player_options);

    // Run comes first, because ending() and how() report what that run did.
    EXPECT_EQ(player.Run(), c.exit_code);
    EXPECT_EQ(player.ending(), c.ending);
    EXPECT_EQ(player.how(), c.how);
  }
}

// The checking run carries the ending to the report, which says how far the show played.
TEST(ShowEnding, TheCheckReportSaysHowFarTheShowPlayed) {
  // Each script paired with the words the report must hold: the first ends at its LOOP, the second
  // at its last line.
  const std::pair<std::string, std::string> kCases[] = {
      {"DELAY 1\r\nLOOP\r\n", " seconds to its LOOP ("},
      {"DELAY 1\r\n", " seconds to the end of the script ("},
  };
  for (const auto& [script, says] : kCases) {
    testing::TempDirectory dir;
    dir.Write("HELV12.GFN", testing::EmptyFont());
    dir.Write("VORTELLE.SPT", script);
    app::AppOptions options;
    options.directory = dir.path();
    options.check = true;
    // run together with check plays the show as well as reading it, which is what gives the note
    // on how long it plays.
    options.run = true;
    std::ostringstream out;
    EXPECT_EQ(app::RunCheckMode(options, out), runner::kExitOk);
    EXPECT_NE(out.str().find("note: the show plays for "), std::string::npos) << out.str();
    EXPECT_NE(out.str().find(says), std::string::npos) << out.str();
  }
}

}  // namespace
}  // namespace vortelle
