#include "hosts/tick_events_host.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "hosts/headless/headless_host.hpp"
#include "runner/exit_codes.hpp"
#include "runner/player.hpp"
#include "runner/show_fixture.hpp"

namespace vortelle::hosts {
namespace {

constexpr int kX = 320;
constexpr int kY = 300;
constexpr int kMagenta = 13;

struct Shot {
  std::string file;
  uint32_t tick;
  int colour;
};

TEST(TickEventsHost, TimedScreenshotsSeeTheScreenBeforeTheTicksDrawing) {
  testing::ShowRun run;
  std::vector<Shot> shots;
  testing::PlayOptions options;
  options.events.screenshots = {{108, "b.png"}, {90, "a.png"}, {5000, "never.png"}, {110, "c.png"}};
  options.events.write_page = [&run, &shots](const platform::VideoAdapter& video,
                                             const std::filesystem::path& file) {
    shots.push_back({file.string(), run.machine->clock().Ticks(),
                     video.PixelColour(platform::kFrontPage, kX, kY)});
    return platform::Result<void>{};
  };
  // The second line starts at tick 108 and paints a pixel in a colour the splash screen never
  // uses. The observer sees the show as const, so the pixel is painted through the run's machine.
  run.recorder.on_line = [&run](const runner::Show& show) {
    if (show.line_number == 2) {
      run.machine->video().SetPixelColour(platform::kFrontPage, kX, kY, kMagenta);
    }
  };
  EXPECT_EQ(run.Play("DELAY 1\r\nBOLD OFF\r\nDELAY 1\r\n", options), runner::kExitOk);
  ASSERT_EQ(shots.size(), 3u);
  EXPECT_EQ(shots[0].file, "a.png");
  EXPECT_EQ(shots[0].tick, 90u);
  EXPECT_EQ(shots[1].file, "b.png");
  EXPECT_EQ(shots[1].tick, 108u);
  EXPECT_NE(shots[1].colour, kMagenta);  // taken before line 2 drew at tick 108
  EXPECT_EQ(shots[2].colour, kMagenta);
  ASSERT_EQ(run.host->UnreachedScreenshots().size(), 1u);
  EXPECT_EQ(run.host->UnreachedScreenshots()[0].file, "never.png");
  EXPECT_FALSE(run.host->OutputFailed());
}

TEST(TickEventsHost, ScreenshotThatCannotBeWrittenIsReported) {
  testing::ShowRun run;
  testing::PlayOptions options;
  options.events.screenshots = {{95, "x.png"}};
  options.events.write_page = [](const platform::VideoAdapter&, const std::filesystem::path&) {
    return platform::Result<void>(platform::Error{"disk full"});
  };
  EXPECT_EQ(run.Play("DELAY 1\r\n", options), runner::kExitOk);
  EXPECT_EQ(run.err.str(), "vortelle: screenshot at tick 95: disk full\n");
  EXPECT_TRUE(run.host->OutputFailed());
}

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
    TickEventsHost host(std::make_unique<HeadlessHost>(), {shots, c.limit, {}});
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
