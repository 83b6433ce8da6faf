#include "hosts/tick_events_host.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "hosts/headless/headless_host.hpp"
#include "runner/player.hpp"
#include "runner/show_fixture.hpp"

namespace vortelle::hosts {
namespace {

// Around a host without tick events of its own, the wrapper takes the screenshots and ends the
// show at the limit, as Esc would, whether the show is waiting or drawing when the tick comes.
// (A headless input wait would jump past a tick in one step, so the cases wait for time.)
TEST(TickEventsHost, TakesScreenshotsAndEndsTheShowAtTheLimit) {
  struct Case {
    const char* script;
    uint32_t limit;
    uint32_t shot;  // a tick before the limit
  };
  const Case kCases[] = {
      {"DELAY 9\r\n", 100, 95},                 // a wait
      {"KALID 30000\r\nBOLD OFF\r\n", 92, 91},  // drawing, at the period speed
  };
  for (const Case& c : kCases) {
    testing::TempDirectory dir;
    dir.Write("HELV12.GFN", testing::EmptyFont());
    dir.Write("VORTELLE.SPT", c.script);
    testing::Recorder recorder;
    std::ostringstream out, err;
    std::vector<TimedScreenshot> shots = {{c.shot, dir.path() / "at.png"},
                                          {c.limit + 50, dir.path() / "never.png"}};
    TickEventsHost host(std::make_unique<HeadlessHost>(), shots, c.limit);
    platform::MachineOptions options;
    options.directory = dir.path();
    options.out = &out;
    options.err = &err;
    platform::Machine machine(host, options);
    runner::PlayerOptions player;
    player.passes = 1;
    player.observer = &recorder;
    EXPECT_EQ(runner::Player(machine, player).Run(), runner::kExitOk) << c.script;
    EXPECT_EQ(recorder.end_how, "tick limit " + std::to_string(c.limit)) << c.script;
    EXPECT_EQ(machine.Mode(), platform::DisplayMode::Text80x25) << c.script;
    EXPECT_GE(recorder.end_tick, c.limit) << c.script;
    EXPECT_LE(recorder.end_tick, c.limit + 1) << c.script;
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "at.png")) << c.script;
    ASSERT_EQ(host.UnreachedScreenshots().size(), 1u) << c.script;
    EXPECT_EQ(host.UnreachedScreenshots()[0].tick, c.limit + 50) << c.script;
    EXPECT_FALSE(host.OutputFailed());
  }
}

}  // namespace
}  // namespace vortelle::hosts
