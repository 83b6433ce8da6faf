#include "hosts/headless/headless_host.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/show_errors.hpp"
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

TEST(HeadlessHost, TimedScreenshotsSeeTheScreenBeforeTheTicksDrawing) {
  testing::ShowRun run;
  std::vector<Shot> shots;
  testing::PlayOptions options;
  options.headless.screenshots = {
      {108, "b.png"}, {90, "a.png"}, {5000, "never.png"}, {110, "c.png"}};
  options.headless.write_page = [&run, &shots](const platform::VideoAdapter& video,
                                               const std::filesystem::path& file, std::string*) {
    shots.push_back({file.string(), run.machine->clock().Ticks(),
                     video.PixelColour(platform::kFrontPage, kX, kY)});
    return true;
  };
  // The second line starts at tick 108 and paints a pixel in a colour the splash screen never
  // uses.
  run.recorder.on_line = [](const runner::Show& show) {
    if (show.line_number == 2) {
      show.machine.video().SetPixelColour(platform::kFrontPage, kX, kY, kMagenta);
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

TEST(HeadlessHost, ScreenshotThatCannotBeWrittenIsReported) {
  testing::ShowRun run;
  testing::PlayOptions options;
  options.headless.screenshots = {{95, "x.png"}};
  options.headless.write_page = [](const platform::VideoAdapter&, const std::filesystem::path&,
                                   std::string* error) {
    *error = "disk full";
    return false;
  };
  EXPECT_EQ(run.Play("DELAY 1\r\n", options), runner::kExitOk);
  EXPECT_EQ(run.err.str(), "vortelle: cannot write screenshot x.png: disk full\n");
  EXPECT_TRUE(run.host->OutputFailed());
}

TEST(HeadlessHost, TimeWaitsStepOneTickAndInputWaitsEndAfterPauseTicks) {
  HeadlessOptions options;
  options.pause_ticks = 3;
  HeadlessHost host(options);
  platform::Machine machine(host);
  machine.Idle(platform::WaitKind::Time);
  EXPECT_EQ(machine.ReadTicks(), 1u);
  machine.Idle(platform::WaitKind::Input);
  EXPECT_EQ(machine.ReadTicks(), 4u);
  EXPECT_EQ(machine.keyboard().Poll(), " ");
}

TEST(HeadlessHost, WaitsForInputJumpToTheNextEventEvenYearsAhead) {
  HeadlessOptions options;
  options.pause_ticks = 0;
  options.input = {{4'000'000'000u, "A", 0, std::nullopt}};
  HeadlessHost host(options);
  platform::Machine machine(host);
  machine.Idle(platform::WaitKind::Input);
  EXPECT_EQ(machine.ReadTicks(), 4'000'000'000u);
  EXPECT_EQ(machine.keyboard().Poll(), "A");
  for (uint32_t tick : {1u, 1193182u, 1193183u, 123456789u, UINT32_MAX}) {
    uint64_t us = platform::Clock::MicrosecondsAtTick(tick);
    EXPECT_EQ(platform::Clock::TicksAt(us), tick);
    EXPECT_EQ(platform::Clock::TicksAt(us - 1), tick - 1);
  }
}

}  // namespace
}  // namespace vortelle::hosts
