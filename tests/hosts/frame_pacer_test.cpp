#include "hosts/frame_pacer.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/test_machine.hpp"

namespace vortelle::hosts {
namespace {

using platform::BiosVideoMode;
using platform::Machine;

// A frame shown in full at `start_us`, taking `cost_us`, as a host shows one.
void ShowFrame(FramePacer& pacer, const Machine& machine, uint64_t start_us, uint64_t cost_us = 0) {
  pacer.PictureShown(machine);
  pacer.FrameShown(machine, start_us, start_us + cost_us);
}

TEST(FramePacer, WantsAFrameOnlyWhenItWouldShowSomethingNew) {
  struct Case {
    std::string what;
    std::function<void(Machine&)> before;  // the state the last frame showed
    std::function<void(Machine&, FramePacer&)> change;
    bool wanted;
  };
  auto nothing = [](Machine&) {};
  auto text_mode = [](Machine& m) { m.SetBiosVideoMode(BiosVideoMode::Text80x25); };
  auto pointer_shown = [](Machine& m) {
    m.mouse().Reset();
    m.mouse().Show();
  };
  const std::vector<Case> cases = {
      {"nothing", nothing, [](Machine&, FramePacer&) {}, false},
      {"a write to the front page", nothing,
       [](Machine& m, FramePacer&) { m.video().SetPixelColour(platform::kFrontPage, 1, 1, 4); },
       true},
      {"a write to the back page", nothing,
       [](Machine& m, FramePacer&) { m.video().SetPixelColour(platform::kBackPage, 1, 1, 4); },
       false},
      {"the mode set again, the same one", nothing,
       [](Machine&, FramePacer& p) { p.ModeChanged(); }, true},
      {"another mode, not yet reported", nothing, [&](Machine& m, FramePacer&) { text_mode(m); },
       true},
      {"the host's own drawing", nothing, [](Machine&, FramePacer& p) { p.ForcePresent(); }, true},
      {"text on the text screen", text_mode,
       [](Machine& m, FramePacer&) { m.console().Write("A"); }, true},
      {"a write to the front page in text mode", text_mode,
       [](Machine& m, FramePacer&) { m.video().SetPixelColour(platform::kFrontPage, 1, 1, 4); },
       false},
      {"the pointer shown", nothing, [&](Machine& m, FramePacer&) { pointer_shown(m); }, true},
      {"the pointer moved", pointer_shown,
       [](Machine& m, FramePacer&) { m.mouse().HostMove(100, 200); }, true},
      {"the pointer hidden", pointer_shown, [](Machine& m, FramePacer&) { m.mouse().Hide(); },
       true},
      {"a hidden pointer moved", nothing,
       [](Machine& m, FramePacer&) { m.mouse().HostMove(100, 200); }, false},
      {"the pointer shown in text mode", text_mode,
       [&](Machine& m, FramePacer&) { pointer_shown(m); }, false},
  };
  for (const Case& c : cases) {
    testing::TestMachine t;
    FramePacer pacer;
    c.before(t.machine);
    EXPECT_TRUE(pacer.FrameWanted(t.machine)) << c.what << ": the first frame";
    ShowFrame(pacer, t.machine, 20'000);
    ASSERT_FALSE(pacer.FrameWanted(t.machine)) << c.what;
    c.change(t.machine, pacer);
    EXPECT_EQ(pacer.FrameWanted(t.machine), c.wanted) << c.what;
    ShowFrame(pacer, t.machine, 40'000);
    EXPECT_FALSE(pacer.FrameWanted(t.machine)) << c.what << ": after its frame";
  }
}

TEST(FramePacer, PointerIsDrawnWhileShownInGraphicsModeWithADriver) {
  testing::TestMachine t;
  EXPECT_FALSE(PointerToDraw(t.machine).visible);  // hidden after the driver starts
  t.machine.mouse().Show();
  t.machine.mouse().HostMove(17, 300);
  EXPECT_EQ(PointerToDraw(t.machine), (PointerView{true, 17, 300}));
  t.machine.SetBiosVideoMode(BiosVideoMode::Text80x25);
  EXPECT_EQ(PointerToDraw(t.machine), PointerView{});

  platform::MachineOptions options = testing::TestMachine::Defaults();
  options.mouse_installed = false;
  testing::TestMachine without(options);
  without.machine.mouse().Show();
  EXPECT_FALSE(PointerToDraw(without.machine).visible);

  // The last frame's pointer, for the host's own cursor.
  FramePacer pacer;
  ShowFrame(pacer, t.machine, 20'000);
  EXPECT_FALSE(pacer.ShownPointer().visible);
  t.machine.SetBiosVideoMode(BiosVideoMode::Graphics640x350);
  ShowFrame(pacer, t.machine, 40'000);
  EXPECT_EQ(pacer.ShownPointer(), (PointerView{true, 17, 300}));
}

TEST(FramePacer, FramesComeAtMostOncePerIntervalAndOnlyWhenWanted) {
  testing::TestMachine t;
  FramePacer pacer;
  EXPECT_EQ(pacer.IntervalUs(), kDefaultFrameIntervalUs);
  EXPECT_FALSE(pacer.Due(t.machine, kDefaultFrameIntervalUs - 1));
  EXPECT_TRUE(pacer.Due(t.machine, kDefaultFrameIntervalUs));
  ShowFrame(pacer, t.machine, 20'000, 500);

  // Nothing changed: no frame, however long the wait.
  EXPECT_EQ(pacer.NextFrameUs(t.machine), std::nullopt);
  EXPECT_FALSE(pacer.Due(t.machine, 10'000'000));
  // A change soon after: its frame waits for the interval, counted from the end of the last one.
  t.machine.video().SetPixelColour(platform::kFrontPage, 0, 0, 1);
  EXPECT_EQ(pacer.NextFrameUs(t.machine), 20'500 + kDefaultFrameIntervalUs);
  EXPECT_FALSE(pacer.Due(t.machine, 20'500 + kDefaultFrameIntervalUs - 1));
  EXPECT_TRUE(pacer.Due(t.machine, 20'500 + kDefaultFrameIntervalUs));
  // A change long after: due at once.
  EXPECT_TRUE(pacer.Due(t.machine, 5'000'000));
}

TEST(FramePacer, IntervalFollowsTheDisplaysRefreshWithinLimits) {
  struct Case {
    int hertz;
    uint64_t interval_us;
  };
  const std::vector<Case> cases = {{60, 16'666}, {144, 6'944}, {1000, 4'166},
                                   {10, 41'666}, {0, 16'667},  {-1, 16'667}};
  for (const Case& c : cases) {
    FramePacer pacer;
    pacer.SetRefreshRate(c.hertz);
    EXPECT_EQ(pacer.IntervalUs(), c.interval_us) << c.hertz << " Hz";
  }
}

TEST(FramePacer, SlowFramesStretchTheIntervalAndTheCostIsSmoothed) {
  testing::TestMachine t;
  FramePacer pacer;
  uint64_t now = 0;
  auto frame = [&](uint64_t cost_us) {
    now += pacer.IntervalUs();
    t.machine.video().SetPixelColour(platform::kFrontPage, 0, 0, static_cast<int>(now % 16));
    ASSERT_TRUE(pacer.Due(t.machine, now));
    ShowFrame(pacer, t.machine, now, cost_us);
    now += cost_us;
  };
  // The first frames set up the renderer: slow, and not counted.
  frame(1'000'000);
  frame(1'000'000);
  EXPECT_EQ(pacer.PresentCostUs(), 0u);
  EXPECT_EQ(pacer.IntervalUs(), kDefaultFrameIntervalUs);

  // Frames of 10 ms: each moves the cost a quarter of the way there.
  const std::vector<uint64_t> costs = {2'500, 4'375, 5'781, 6'835};
  for (uint64_t cost : costs) {
    frame(10'000);
    EXPECT_EQ(pacer.PresentCostUs(), cost);
  }
  // Showing frames takes at most a quarter of the time: 4 x 6.8 ms between frames.
  EXPECT_EQ(pacer.IntervalUs(), 4 * 6'835u);
  for (int i = 0; i < 40; ++i) frame(10'000);
  EXPECT_GE(pacer.IntervalUs(), 39'000u);
  EXPECT_LE(pacer.IntervalUs(), 40'000u);

  // The stretched interval holds back the next frame.
  t.machine.video().SetPixelColour(platform::kFrontPage, 5, 5, 5);
  EXPECT_FALSE(pacer.Due(t.machine, now + kDefaultFrameIntervalUs));
  EXPECT_TRUE(pacer.Due(t.machine, now + pacer.IntervalUs()));

  // One quick frame brings the cost down by a quarter, not all the way.
  const uint64_t before = pacer.PresentCostUs();
  frame(0);
  EXPECT_EQ(pacer.PresentCostUs(), 3 * before / 4);
}

TEST(FramePacer, AFrameWithoutThePictureLeavesThePictureWanted) {
  // A window whose picture could not be uploaded still showed a frame (the pointer, the pause
  // mark); the picture is wanted again.
  testing::TestMachine t;
  FramePacer pacer;
  t.machine.video().SetPixelColour(platform::kFrontPage, 0, 0, 1);
  pacer.FrameShown(t.machine, 20'000, 20'000);
  EXPECT_TRUE(pacer.PictureChanged(t.machine));
  EXPECT_TRUE(pacer.FrameWanted(t.machine));
  pacer.PictureShown(t.machine);
  EXPECT_FALSE(pacer.PictureChanged(t.machine));
  EXPECT_FALSE(pacer.FrameWanted(t.machine));
  // The host's own drawing wants a frame, not the picture.
  pacer.ForcePresent();
  EXPECT_FALSE(pacer.PictureChanged(t.machine));
  EXPECT_TRUE(pacer.FrameWanted(t.machine));
}

}  // namespace
}  // namespace vortelle::hosts
