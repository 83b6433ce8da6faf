// A seek in the window: a fresh machine replays the show with the viewer's input, on the
// virtual clock at the period drawing speed and without sleeping, up to the moment asked for.
// BM_SeekToEndOfDemo seeks to the demo's last moment, its closing PAUSE (about 92 s of show):
// the longest seek the demo has. Its counters: the emulated seconds replayed and the wall time
// per emulated minute.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string_view>
#include <vector>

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

void BM_SeekToEndOfDemo(benchmark::State& state) {
  const uint64_t end_us = DemoEndUs();
  std::ostream silent(nullptr);
  for (auto _ : state) {
    SeekHost host({}, end_us);
    platform::Machine machine(host, DemoMachine(silent));
    runner::PlayerOptions player_options;
    player_options.passes = 1;
    runner::Player(machine, player_options).Run();
    benchmark::DoNotOptimize(machine.video().FrontPageWrites());
  }
  const double emulated_s = static_cast<double>(end_us) / 1e6;
  state.counters["emulated_s"] = emulated_s;
  // Wall seconds over thousandths of emulated minutes: milliseconds per emulated minute.
  state.counters["ms_per_emulated_min"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * emulated_s / 60.0 / 1000.0,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SeekToEndOfDemo)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vortelle
