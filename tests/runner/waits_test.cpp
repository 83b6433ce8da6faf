/*
 * Drives the runner's waits, input polling and mouse layer on a host whose every Idle call moves
 * the clock one tick, so counting Idle calls measures how long a wait lasted. Each Waits fixture
 * resets the mouse layer first. Tests act in the middle of a wait by pushing keys or setting
 * buttons from the host's on_idle hook.
 */
#include "runner/waits.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "show/show_errors.hpp"

namespace vortelle::runner {
namespace {

// A host that notes every Idle call, moves the clock one tick, and lets the test act on a call.
class RecordingHost : public platform::Host {
 public:
  // The call is recorded before on_idle runs, so on_idle gets the 1-based count of calls so far,
  // which tests use to act on a given call.
  void Idle(platform::Machine& machine, platform::WaitKind kind) override {
    kinds.push_back(kind);
    machine.clock().AdvanceTo(platform::Clock::MicrosecondsAtTick(machine.clock().Ticks() + 1));
    if (on_idle) on_idle(machine, kinds.size());
  }
  std::vector<platform::WaitKind> kinds;
  std::function<void(platform::Machine&, size_t)> on_idle;
};

struct Waits {
  // Resetting here is what sets MousePresent: 0xFF with a driver and 0 without. The reset's result
  // is dropped.
  explicit Waits(bool mouse = true) : machine(host, Options(mouse)) {
    int16_t result = 0;
    MouseReset(machine, layer, result);
  }
  static platform::MachineOptions Options(bool mouse) {
    platform::MachineOptions options;
    options.mouse_installed = mouse;
    return options;
  }
  size_t Count(platform::WaitKind kind) const {
    return static_cast<size_t>(std::count(host.kinds.begin(), host.kinds.end(), kind));
  }
  RecordingHost host;
  platform::Machine machine;
  MouseLayer layer;
};

TEST(Waits, EveryPassIdlesOnceWithItsKind) {
  Waits time;
  WaitTicks(time.machine, 5);
  DelaySeconds(time.machine, time.layer, 1);
  // One second of DelaySeconds takes 18 ticks on top of the 5 from WaitTicks, and all 23 idles are
  // of kind Time.
  EXPECT_EQ(time.Count(platform::WaitKind::Time), 5u + 18u);
  EXPECT_EQ(time.host.kinds.size(), 23u);

  Waits pause;
  pause.host.on_idle = [](platform::Machine& machine, size_t call) {
    if (call == 3) machine.keyboard().Push("x");
  };
  // A key already waiting does not end the pause; only the x pushed on the third idle does.
  pause.machine.keyboard().Push("typed before");
  PauseForInput(pause.machine, pause.layer, -1);
  EXPECT_EQ(pause.Count(platform::WaitKind::Input), 3u);
  EXPECT_EQ(pause.host.kinds.size(), 3u);
  EXPECT_EQ(pause.machine.mouse().GetState().x, 40);  // the pointer was put at (40, 10)
  EXPECT_EQ(pause.machine.mouse().GetState().y, 10);
  EXPECT_FALSE(pause.machine.mouse().PointerVisible());

  Waits key;
  key.host.on_idle = [](platform::Machine& machine, size_t) { machine.keyboard().Push("k"); };
  // The key pushed during the first idle ends the wait after exactly one Input idle.
  WaitForAnyKey(key.machine);
  EXPECT_EQ(key.host.kinds, std::vector<platform::WaitKind>{platform::WaitKind::Input});
}

TEST(Waits, WaitTicksLeavesKeysWaiting) {
  Waits w;
  w.host.on_idle = [](platform::Machine& machine, size_t) { machine.keyboard().Push("a"); };
  // Each of the three ticks pushes a key and WaitTicks reads none of them; only FlushKeys discards
  // them.
  WaitTicks(w.machine, 3);
  EXPECT_EQ(w.machine.keyboard().Waiting(), 3u);
  FlushKeys(w.machine);
  EXPECT_EQ(w.machine.keyboard().Waiting(), 0u);
}

TEST(Waits, PollInputLetsButtonsWinOverKeys) {
  struct Case {
    bool mouse;
    uint16_t buttons;
    std::string key;
    std::string expected;
  };
  // A left press reads as Esc even with the right button held too, and a right or middle press
  // reads as G. With no driver, the key comes through.
  const Case kCases[] = {
      {true, 0, "a", "a"},
      {true, platform::kMouseLeft, "a", "\x1B"},
      {true, platform::kMouseLeft | platform::kMouseRight, "", "\x1B"},
      {true, platform::kMouseRight, "a", "G"},
      {true, platform::kMouseMiddle, "", "G"},
      {false, platform::kMouseLeft, "a", "a"},  // no driver: the buttons are not there
  };
  for (const Case& c : kCases) {
    Waits w(c.mouse);
    w.machine.mouse().HostSetButtons(c.buttons);
    w.machine.keyboard().Push(c.key);
    EXPECT_EQ(PollInput(w.machine, w.layer), c.expected);
    EXPECT_EQ(w.machine.keyboard().Waiting(), 0u);  // the key was read either way
  }
}

TEST(Waits, MouseLayerWithoutADriverDoesNothing) {
  Waits w(false);
  EXPECT_EQ(w.layer.MousePresent, 0);
  MouseShow(w.machine, w.layer);
  MouseSetPosition(w.machine, w.layer, 100, 100);
  // Without a driver the state stays at zero, even after the pointer was set to (100, 100).
  MouseState state = MouseGetState(w.machine, w.layer);
  EXPECT_EQ(state.x, 0);
  EXPECT_EQ(state.y, 0);
  EXPECT_EQ(state.buttons, 0);

  Waits with;
  EXPECT_EQ(with.layer.MousePresent, 0xFF);
  int16_t result = 0;
  MouseReset(with.machine, with.layer, result);
  EXPECT_EQ(result, -1);
}

TEST(Waits, EscAndTheLeftButtonEndTheShow) {
  Waits esc;
  esc.host.on_idle = [](platform::Machine& machine, size_t) { machine.keyboard().Push("\x1B"); };
  // Esc arrives on the first idle, and ending the show leaves the machine in 80x25 text mode.
  EXPECT_THROW(DelaySeconds(esc.machine, esc.layer, 5), show::ShowEnded);
  EXPECT_EQ(esc.machine.Mode(), platform::DisplayMode::Text80x25);

  Waits left;
  left.machine.mouse().HostSetButtons(platform::kMouseLeft);
  // A held left button ends the pause before any idle.
  EXPECT_THROW(PauseForInput(left.machine, left.layer, 0), show::ShowEnded);
  EXPECT_TRUE(left.host.kinds.empty());
  // A delay of zero or less never looks at the buttons.
  EXPECT_NO_THROW(DelaySeconds(left.machine, left.layer, 0));
  EXPECT_NO_THROW(DelaySeconds(left.machine, left.layer, -5));
}

}  // namespace
}  // namespace vortelle::runner
