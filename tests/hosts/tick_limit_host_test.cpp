#include "hosts/tick_limit_host.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "hosts/headless/headless_host.hpp"
#include "runner/player.hpp"
#include "runner/show_fixture.hpp"

namespace vortelle::hosts {
namespace {

// A host without a limit of its own ends the show at the wrapper's limit, as Esc would, whether
// the show is waiting or drawing when the tick comes. (A headless input wait would jump past the
// limit in one step, so the cases wait for time.)
TEST(TickLimitHost, EndsTheShowLikeEscAtTheLimit) {
  const std::pair<const char*, uint32_t> kCases[] = {
      {"DELAY 9\r\n", 100},                 // a wait
      {"KALID 30000\r\nBOLD OFF\r\n", 92},  // drawing, at the period speed
  };
  for (const auto& [script, limit] : kCases) {
    testing::TempDirectory dir;
    dir.Write("HELV12.GFN", testing::EmptyFont());
    dir.Write("VORTELLE.SPT", script);
    testing::Recorder recorder;
    std::ostringstream out, err;
    TickLimitHost host(std::make_unique<HeadlessHost>(), limit);
    platform::MachineOptions options;
    options.directory = dir.path();
    options.out = &out;
    options.err = &err;
    platform::Machine machine(host, options);
    runner::PlayerOptions player;
    player.passes = 1;
    player.observer = &recorder;
    EXPECT_EQ(runner::Player(machine, player).Run(), runner::kExitOk) << script;
    EXPECT_EQ(recorder.end_how, "tick limit " + std::to_string(limit)) << script;
    EXPECT_EQ(machine.Mode(), platform::DisplayMode::Text80x25) << script;
    EXPECT_GE(recorder.end_tick, limit) << script;
    EXPECT_LE(recorder.end_tick, limit + 1) << script;
  }
}

}  // namespace
}  // namespace vortelle::hosts
