// A seek in the window: a fresh machine replays the show with the viewer's input, on the
// virtual clock at the period drawing speed and without sleeping, up to the moment asked for.
// BM_SeekToEndOfDemo seeks to the demo's last moment, its closing PAUSE: the longest seek the
// demo has. Its counters: the emulated seconds replayed and the wall time per emulated minute.
//
// BM_WatchReloadOfDemo: what --watch does between the kernel's word that a file of the demo was
// written and the first frame of the reloaded show, which takes up in the middle of the demo:
// the checker's report of the script, the dry run for the timeline, the seek.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string_view>
#include <vector>

#include "app/command_line.hpp"
#include "app/show_watch.hpp"
#include "hosts/headless/headless_host.hpp"
#include "hosts/headless/replay_host.hpp"
#include "hosts/input_log.hpp"
#include "hosts/tick_events_host.hpp"
#include "platform/machine.hpp"
#include "runner/player.hpp"
#include "runner/show.hpp"

namespace vortelle {
namespace {

namespace fs = std::filesystem;

const fs::path kDemo = fs::path(VORTELLE_SOURCE_DIR) / "examples/demo";

platform::MachineOptions DemoMachine(std::ostream& silent) {
  platform::MachineOptions options;
  options.directory = kDemo;
  options.out = &silent;
  options.err = &silent;
  return options;
}

// Notes when the first PAUSE line starts, and ends the run there.
class PauseFinder : public runner::ShowObserver {
 public:
  struct Found {};
  void LineStarted(const runner::Show& show) override {
    if (std::string_view(show.line).starts_with("PAUSE")) {
      at_us = show.machine().clock().NowMicroseconds();
      throw Found{};
    }
  }
  uint64_t at_us = 0;
};

uint64_t DemoEndUs() {
  hosts::TickEventsHost host({});
  hosts::HeadlessOptions headless;
  headless.schedule = &host;
  host.Wrap(std::make_unique<hosts::HeadlessHost>(std::move(headless)));
  std::ostream silent(nullptr);
  platform::Machine machine(host, DemoMachine(silent));
  PauseFinder finder;
  runner::PlayerOptions player_options;
  player_options.passes = 1;
  player_options.observer = &finder;
  try {
    runner::Player(machine, player_options).Run();
  } catch (const PauseFinder::Found&) {
  }
  return finder.at_us;
}

// The window's replay: the logged input handed over at its host calls, up to the target.
class SeekHost : public hosts::ReplayHost {
 public:
  SeekHost(std::vector<hosts::InputEvent> events, uint64_t target_us)
      : ReplayHost(std::move(events)), target_us_(target_us) {}
  void Idle(platform::Machine& machine, platform::WaitKind kind) override {
    Arrived(machine);
    ReplayHost::Idle(machine, kind);
  }
  void DrawingProgress(platform::Machine& machine) override {
    Arrived(machine);
    ReplayHost::DrawingProgress(machine);
  }

 private:
  void Arrived(const platform::Machine& machine) const {
    if (machine.clock().NowMicroseconds() >= target_us_) {
      throw platform::StopRequested{platform::StopRequested::Kind::Quit, "", "arrived"};
    }
  }
  uint64_t target_us_;
};

// Replays the demo up to `target_us` as a seek does.
void SeekDemo(uint64_t target_us, std::ostream& silent) {
  SeekHost host({}, target_us);
  platform::Machine machine(host, DemoMachine(silent));
  runner::PlayerOptions player_options;
  player_options.passes = 1;
  runner::Player(machine, player_options).Run();
  benchmark::DoNotOptimize(machine.video().FrontPageWrites());
}

// Wall milliseconds per emulated minute over the runs of a benchmark.
void CountPerEmulatedMinute(benchmark::State& state, double wall_s, uint64_t emulated_us) {
  const double emulated_s = static_cast<double>(emulated_us) / 1e6;
  state.counters["emulated_s"] = emulated_s;
  state.counters["ms_per_emulated_min"] =
      wall_s * 1000 / static_cast<double>(state.iterations()) / (emulated_s / 60);
}

void BM_SeekToEndOfDemo(benchmark::State& state) {
  const uint64_t end_us = DemoEndUs();
  std::ostream silent(nullptr);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) SeekDemo(end_us, silent);
  const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
  CountPerEmulatedMinute(state, wall.count(), end_us);
}
BENCHMARK(BM_SeekToEndOfDemo)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WatchReloadOfDemo(benchmark::State& state) {
  app::AppOptions options;
  options.directory = kDemo;
  options.script = "VORTELLE.SPT";
  options.watch = true;
  std::ostream silent(nullptr);
  app::ShowWatch watch(options, silent);
  const uint64_t middle_us = DemoEndUs() / 2;
  for (auto _ : state) {
    hosts::ShowReload reload = watch.Reload(middle_us);
    benchmark::DoNotOptimize(reload.length_us);
    SeekDemo(reload.target_us, silent);
  }
}
BENCHMARK(BM_WatchReloadOfDemo)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vortelle
