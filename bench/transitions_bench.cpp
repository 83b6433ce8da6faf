// Every FADE and CLR effect with free drawing (Speed::Max) on the headless host, whose Idle jumps
// to the next tick: the wall time is the drawing alone, the pacing waits cost nothing. The
// counters give each effect's emulated duration with the period profile (what a viewer of the
// window or a recording sees) and with free drawing (the tick pacing alone).

#include <benchmark/benchmark.h>

#include <string>

#include "bench_picture.hpp"
#include "images/pcx_decoder.hpp"
#include "runner/screen_state.hpp"
#include "transitions/catalogue.hpp"

namespace vortelle {
namespace {

runner::ScreenState Screen() {
  runner::ScreenState screen;
  screen[runner::ScreenWord::ScreenWidth] = 640;
  screen[runner::ScreenWord::ScreenHeight] = 350;
  return screen;
}

void RunLine(platform::Machine& machine, transitions::TransitionState& state,
             const std::string& line) {
  if (line.rfind("FADE", 0) == 0) {
    transitions::RunFade(machine, state, line);
  } else {
    transitions::RunClr(machine, state, Screen(), line);
  }
}

// Emulated seconds that one run of the effect takes with the given speed profile.
double EmulatedSeconds(platform::Speed speed, const std::string& line) {
  bench::BenchMachine m(speed);
  images::DecodePcx(m.machine.video(), images::EncodePcx(bench::BenchPicture()),
                    platform::kBackPage);
  images::ResetGraphicsController(m.machine.video());
  transitions::TransitionState state;
  m.machine.ChargeDrawing();
  const uint64_t start = m.machine.clock().NowMicroseconds();
  RunLine(m.machine, state, line);
  m.machine.ChargeDrawing();
  return static_cast<double>(m.machine.clock().NowMicroseconds() - start) / 1e6;
}

void BM_Effect(benchmark::State& state, const std::string& line) {
  bench::BenchMachine m;
  images::DecodePcx(m.machine.video(), images::EncodePcx(bench::BenchPicture()),
                    platform::kBackPage);
  images::ResetGraphicsController(m.machine.video());
  transitions::TransitionState transition_state;
  for (auto _ : state) {
    RunLine(m.machine, transition_state, line);
    benchmark::DoNotOptimize(m.machine.video().Memory());
  }
  state.counters["period_s"] = EmulatedSeconds(platform::Speed::Period, line);
  state.counters["paced_s"] = EmulatedSeconds(platform::Speed::Max, line);
}

std::string FadeLine(int n) {
  std::string number = std::to_string(n);
  return "FADE " + std::string(3 - number.size(), ' ') + number;
}

[[maybe_unused]] const bool kRegistered = [] {
  for (int n = 1; n <= 19; ++n) {
    benchmark::RegisterBenchmark(("BM_Fade/" + std::to_string(n)).c_str(), BM_Effect, FadeLine(n))
        ->Unit(benchmark::kMicrosecond);
  }
  for (int e = 1; e <= 6; ++e) {
    benchmark::RegisterBenchmark(("BM_Clr/" + std::to_string(e)).c_str(), BM_Effect,
                                 "CLR " + std::to_string(e) + ",9")
        ->Unit(benchmark::kMicrosecond);
  }
  return true;
}();

}  // namespace
}  // namespace vortelle
