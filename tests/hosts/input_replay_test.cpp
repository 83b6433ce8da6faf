#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "../runner/show_fixture.hpp"
#include "hosts/headless/replay_host.hpp"
#include "hosts/input_log.hpp"
#include "hosts/tick_events_host.hpp"
#include "platform/machine.hpp"

namespace vortelle::testing {
namespace {

// A real-time host without the wall clock: its waits go on as the window's do (to the next tick,
// or at once when input woke them), and at random host calls it hands over random input through
// the input log, as a viewer at the window would.
class LiveLikeHost : public platform::Host {
 public:
  LiveLikeHost(hosts::InputLog& log, uint32_t seed) : log_(log), random_(seed) {}
  // Hands over nothing at random; at host call `call`, only `event`.
  LiveLikeHost(hosts::InputLog& log, uint64_t call, hosts::InputEvent event)
      : log_(log), act_at_(call), act_(std::move(event)) {}

  void Idle(platform::Machine& machine, platform::WaitKind /*kind*/) override {
    bool woke = log_.BeginCall(machine);
    woke = MaybeAct(machine, 40) || woke;
    hosts::FinishIdle(machine.clock(), woke);
  }
  void DrawingProgress(platform::Machine& machine) override {
    log_.BeginCall(machine);
    MaybeAct(machine, 300);
  }

 private:
  // One time in `odds`, a key, a move, a change of the buttons (never Esc or the left button,
  // which would end the show) or a jump of the clock, as drawing that fell behind the wall
  // clock makes.
  bool MaybeAct(platform::Machine& machine, uint32_t odds) {
    if (act_at_) return ++calls_ - 1 == *act_at_ && log_.Hand(machine, act_);
    if (random_() % odds != 0) return false;
    hosts::InputEvent event;
    switch (random_() % 4) {
      case 3:
        event = hosts::InputEvent::Clock(machine.clock().NowMicroseconds() + random_() % 200'000);
        break;
      case 0:
        event = hosts::InputEvent::Key(std::string(1, static_cast<char>('a' + random_() % 26)));
        break;
      case 1: {
        const int x = static_cast<int>(random_() % 640);
        const int y = static_cast<int>(random_() % 350);
        event = hosts::InputEvent::Move(x, y);
        break;
      }
      default:
        event = hosts::InputEvent::Buttons((random_() % 2) ? platform::kMouseRight : 0);
        break;
    }
    return log_.Hand(machine, event);
  }

  hosts::InputLog& log_;
  std::mt19937 random_;
  std::optional<uint64_t> act_at_;
  hosts::InputEvent act_;
  uint64_t calls_ = 0;
};

// A show of random fills, borders, text, delays and pauses.
std::string RandomShow(uint32_t seed) {
  std::mt19937 random(seed);
  std::string script = "MOUSE ON\n";
  for (int line = 0; line < 40; ++line) {
    switch (random() % 6) {
      case 0:
        script +=
            "CLR " + std::to_string(1 + random() % 6) + "," + std::to_string(random() % 16) + "\n";
        break;
      case 1:
        script += "BORDER " + std::to_string(random() % 16) + "\n";
        break;
      case 2:
        script += "COLOR " + std::to_string(random() % 16) + "," + std::to_string(random() % 16) +
                  "\nAT " + std::to_string(1 + random() % 24) + ",1\nPRINT \"line " +
                  std::to_string(line) + "\"\n";
        break;
      case 3:
        script += "DELAY " + std::to_string(1 + random() % 2) + "\n";
        break;
      case 4:
        script += "PAUSE\n";
        break;
      default:
        script += "FADE " + std::to_string(1 + random() % 19) + "\n";
        break;
    }
  }
  return script;
}

// The front page (and the mode) the first time the clock shows each tick.
class ScreenAtTicks : public hosts::ClockWatcher {
 public:
  void ClockAdvanced(platform::Machine& machine) override {
    const uint32_t tick = machine.clock().Ticks();
    if (screens.count(tick)) return;
    std::vector<uint8_t>& screen = screens[tick];
    screen.push_back(machine.Mode() == platform::DisplayMode::Graphics640x350);
    for (int y = 0; y < platform::kScreenHeight; ++y) {
      for (int x = 0; x < platform::kScreenWidth; ++x) {
        screen.push_back(machine.video().PixelColour(platform::kFrontPage, x, y));
      }
    }
  }
  std::map<uint32_t, std::vector<uint8_t>> screens;
};

constexpr uint32_t kTickLimit = 1200;

struct Played {
  ScreenAtTicks screens;
  ShowRun show;
};

void PlayOn(Played& run, const std::string& script,
            std::function<std::unique_ptr<platform::Host>()> make_host) {
  PlayOptions options;
  options.machine.speed = platform::Speed::Period;
  options.passes = 2;
  options.events.max_ticks = kTickLimit;
  run.show.dir.Write("HELV12.GFN", EmptyFont());
  run.show.dir.Write("VORTELLE.SPT", script + "LOOP\n");
  // The watcher sees the clock through the tick-events host, which the fixture builds.
  struct Watching : platform::Host {
    Watching(std::unique_ptr<platform::Host> inner, ScreenAtTicks& screens)
        : inner(std::move(inner)), screens(screens) {}
    void Idle(platform::Machine& m, platform::WaitKind k) override {
      inner->Idle(m, k);
      screens.ClockAdvanced(m);
    }
    void DrawingProgress(platform::Machine& m) override {
      inner->DrawingProgress(m);
      screens.ClockAdvanced(m);
    }
    std::unique_ptr<platform::Host> inner;
    ScreenAtTicks& screens;
  };
  options.make_host = [&](hosts::HeadlessOptions, const hosts::TickSchedule&) {
    return std::make_unique<Watching>(make_host(), run.screens);
  };
  run.show.PlayHere(std::move(options));
}

TEST(InputReplayTest, ReplayingTheLogReachesTheSameScreensAsTheLiveRun) {
  for (uint32_t seed = 1; seed <= 3; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::string script = RandomShow(seed);
    hosts::InputLog log;
    Played live;
    PlayOn(live, script, [&] { return std::make_unique<LiveLikeHost>(log, seed * 7919); });
    ASSERT_FALSE(log.events().empty());
    Played replay;
    PlayOn(replay, script, [&] { return std::make_unique<hosts::ReplayHost>(log.events()); });

    EXPECT_EQ(replay.show.exit_code, live.show.exit_code);
    EXPECT_EQ(replay.show.log.str(), live.show.log.str());
    EXPECT_GT(live.screens.screens.size(), 100u);
    ASSERT_EQ(replay.screens.screens.size(), live.screens.screens.size());
    for (const auto& [tick, screen] : live.screens.screens) {
      ASSERT_TRUE(replay.screens.screens.at(tick) == screen) << "at tick " << tick;
    }
    // The input made a difference: without it the show goes otherwise.
    Played without;
    PlayOn(without, script,
           [] { return std::make_unique<hosts::ReplayHost>(std::vector<hosts::InputEvent>{}); });
    EXPECT_NE(without.show.log.str(), live.show.log.str());
  }
}

TEST(InputReplayTest, ASeekBackKeepsLaterInputUntilTheViewerGoesAnotherWay) {
  const uint32_t seed = 2;
  const std::string script = RandomShow(seed);
  hosts::InputLog log;
  Played live;
  PlayOn(live, script, [&] { return std::make_unique<LiveLikeHost>(log, seed * 7919); });
  const std::vector<hosts::InputEvent> straight = log.events();
  ASSERT_GT(straight.size(), 10u);
  const hosts::InputEvent& middle = straight[straight.size() / 2];

  // Back to the middle of the input, then on without a touch: the same show, tick for tick.
  log.Restart(middle.time_us);
  Played again;
  PlayOn(again, script, [&] { return std::make_unique<LiveLikeHost>(log, UINT64_MAX, middle); });
  EXPECT_EQ(log.events(), straight);
  EXPECT_EQ(again.show.log.str(), live.show.log.str());
  ASSERT_EQ(again.screens.screens.size(), live.screens.screens.size());
  for (const auto& [tick, screen] : live.screens.screens) {
    ASSERT_TRUE(again.screens.screens.at(tick) == screen) << "at tick " << tick;
  }

  // Something new at the middle's call: a key or the buttons drop what came after it, a move of
  // the pointer does not.
  struct Case {
    hosts::InputEvent event;
    bool keeps_later;
  };
  for (const Case& c :
       {Case{hosts::InputEvent::Key("q"), false}, Case{hosts::InputEvent::Buttons(0), false},
        Case{hosts::InputEvent::Move(7, 0), true}}) {
    SCOPED_TRACE(static_cast<int>(c.event.kind));
    hosts::InputLog branched(straight);
    branched.Restart(middle.time_us);
    hosts::InputEvent event = c.event;
    Played other;
    PlayOn(other, script,
           [&] { return std::make_unique<LiveLikeHost>(branched, middle.call, event); });
    std::vector<hosts::InputEvent> expected;
    for (const hosts::InputEvent& e : straight) {
      if (e.call <= middle.call) expected.push_back(e);
    }
    event.call = middle.call;
    event.time_us = middle.time_us;
    expected.push_back(event);
    for (const hosts::InputEvent& e : straight) {
      if (e.call > middle.call && c.keeps_later) expected.push_back(e);
    }
    EXPECT_EQ(branched.events(), expected);
  }
}

}  // namespace
}  // namespace vortelle::testing
