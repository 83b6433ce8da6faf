// Every FADE and CLR effect with free drawing (Speed::Max) on the headless host, whose Idle jumps
// to the next tick: the wall time is the drawing alone, the pacing waits cost nothing. The
// counters give each effect's emulated duration with the period profile (what a viewer of the
// window or a recording sees) and with free drawing (the tick pacing alone).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench_picture.hpp"
#include "images/pcx_decoder.hpp"
#include "platform/graphics_registers.hpp"
#include "show/screen_state.hpp"
#include "transitions/catalogue.hpp"

namespace vortelle {
namespace {

show::ScreenState Screen() {
  show::ScreenState screen;
  screen[show::ScreenWord::ScreenWidth] = 640;
  screen[show::ScreenWord::ScreenHeight] = 350;
  return screen;
}

// A FADE effect, or a CLR effect painting in colour 9.
struct EffectRun {
  bool fade = true;
  int16_t number = 1;
};

void RunLine(platform::Machine& machine, transitions::TransitionState& state,
             const EffectRun& run) {
  constexpr int16_t kColour = 9;
  if (run.fade) {
    transitions::RunFade(machine, state, run.number);
  } else {
    transitions::RunClr(machine, state, Screen(), run.number, kColour);
  }
}

// Emulated seconds that one run of the effect takes with the given speed profile.
double EmulatedSeconds(platform::Speed speed, const EffectRun& line) {
  bench::BenchMachine m(speed);
  images::DecodePcx(m.machine.video(), images::EncodePcx(bench::BenchPicture()).value(),
                    platform::kBackPage);
  platform::ResetGraphicsController(m.machine.video());
  transitions::TransitionState state;
  m.machine.ChargeDrawing();
  const uint64_t start = m.machine.clock().NowMicroseconds();
  RunLine(m.machine, state, line);
  m.machine.ChargeDrawing();
  return static_cast<double>(m.machine.clock().NowMicroseconds() - start) / 1e6;
}

void BM_Effect(benchmark::State& state, const EffectRun& line) {
  bench::BenchMachine m;
  images::DecodePcx(m.machine.video(), images::EncodePcx(bench::BenchPicture()).value(),
                    platform::kBackPage);
  platform::ResetGraphicsController(m.machine.video());
  transitions::TransitionState transition_state;
  for (auto _ : state) {
    RunLine(m.machine, transition_state, line);
    benchmark::DoNotOptimize(m.machine.video().Memory());
  }
  state.counters["period_s"] = EmulatedSeconds(platform::Speed::Period, line);
  state.counters["paced_s"] = EmulatedSeconds(platform::Speed::Max, line);
}

[[maybe_unused]] const bool kRegistered = [] {
  for (size_t n = 1; n <= transitions::kFadeEffects.size(); ++n) {
    benchmark::RegisterBenchmark(("BM_Fade/" + std::to_string(n)).c_str(), BM_Effect,
                                 EffectRun{true, static_cast<int16_t>(n)})
        ->Unit(benchmark::kMicrosecond);
  }
  for (size_t e = 1; e <= transitions::kClrEffects.size(); ++e) {
    benchmark::RegisterBenchmark(("BM_Clr/" + std::to_string(e)).c_str(), BM_Effect,
                                 EffectRun{false, static_cast<int16_t>(e)})
        ->Unit(benchmark::kMicrosecond);
  }
  return true;
}();

}  // namespace
}  // namespace vortelle
