// Drawing through the adapter model against a plain memory copy of the same amount of display
// memory. The goal: CopyWholePage within 20 times the memcpy of 112,000 bytes (four planes of the
// 28,000 displayed bytes).

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <random>
#include <vector>

#include "gfx/line.hpp"
#include "gfx/primitives.hpp"
#include "hosts/headless/headless_host.hpp"
#include "platform/machine.hpp"

namespace vortelle {
namespace {

// A headless machine with free drawing, as the tests and exports run it: the adapter still
// counts its accesses and meets its sync points.
struct BenchMachine {
  BenchMachine() : machine(host, Options()) {
    machine.SetBiosVideoMode(platform::BiosVideoMode::Graphics640x350);
    auto& video = machine.video();
    for (int y = 0; y < platform::kScreenHeight; ++y) {
      for (int x = 0; x < platform::kScreenWidth; ++x) {
        video.SetPixelColour(platform::kBackPage, x, y, (x / 8 + y) % 16);
      }
    }
  }
  static platform::MachineOptions Options() {
    platform::MachineOptions options;
    options.speed = platform::Speed::Max;
    return options;
  }
  hosts::HeadlessHost host;
  platform::Machine machine;
};

using Line = std::array<int16_t, 4>;

// Fixed-seed lines; `margin` pixels beyond each screen edge make PlotLine cut some of them.
std::vector<Line> RandomLines(int margin) {
  std::mt19937 random(1987);
  std::uniform_int_distribution<int> x(-margin, platform::kScreenWidth - 1 + margin);
  std::uniform_int_distribution<int> y(-margin, platform::kScreenHeight - 1 + margin);
  std::vector<Line> lines(1000);
  for (Line& line : lines) {
    line = {static_cast<int16_t>(x(random)), static_cast<int16_t>(y(random)),
            static_cast<int16_t>(x(random)), static_cast<int16_t>(y(random))};
  }
  return lines;
}

void BM_Memcpy112000(benchmark::State& state) {
  constexpr size_t kBytes = 4 * platform::kDisplayedBytes;
  std::vector<uint8_t> from(kBytes, 0x5A);
  std::vector<uint8_t> to(kBytes, 0);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), kBytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBytes);
}
BENCHMARK(BM_Memcpy112000);

void BM_CopyWholePage(benchmark::State& state) {
  BenchMachine m;
  for (auto _ : state) {
    gfx::CopyWholePage(m.machine.video());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 4 * platform::kDisplayedBytes);
}
BENCHMARK(BM_CopyWholePage);

void BM_FillBoxFullScreen(benchmark::State& state) {
  BenchMachine m;
  int16_t colour = 0;
  for (auto _ : state) {
    gfx::FillBox(m.machine.video(), 0, 0, 639, 349, colour);
    colour = static_cast<int16_t>((colour + 1) & 15);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FillBoxFullScreen);

void BM_PlotLine1000(benchmark::State& state) {
  BenchMachine m;
  std::vector<Line> lines = RandomLines(100);
  for (auto _ : state) {
    int16_t colour = 0;
    for (const Line& l : lines) {
      gfx::PlotLine(m.machine.video(), l[0], l[1], l[2], l[3], colour);
      colour = static_cast<int16_t>((colour + 1) & 15);
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlotLine1000);

void BM_DrawLine1000(benchmark::State& state) {
  BenchMachine m;
  std::vector<Line> lines = RandomLines(0);
  for (auto _ : state) {
    int16_t colour = 0;
    for (const Line& l : lines) {
      gfx::DrawLine(m.machine.video(), l[0], l[1], l[2], l[3], colour);
      colour = static_cast<int16_t>((colour + 1) & 15);
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawLine1000);

}  // namespace
}  // namespace vortelle
