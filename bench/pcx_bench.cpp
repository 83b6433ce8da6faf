// SendSlot of a full-screen 640 x 350 picture into the planar back page, against SDL2_image
// decoding the same file from memory into an 8-bit surface. Goal: ours at least as fast.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench_picture.hpp"
#include "images/image_slots.hpp"
#include "images/pcx_decoder.hpp"

#ifdef VORTELLE_HAVE_SDL_IMAGE
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#endif

namespace vortelle {
namespace {

const std::vector<uint8_t>& BenchFile() {
  static const std::vector<uint8_t> file = images::EncodePcx(bench::BenchPicture()).value();
  return file;
}

void BM_SendSlot(benchmark::State& state) {
  bench::BenchMachine m;
  images::SlotTable slots(m.machine);
  const std::vector<uint8_t>& file = BenchFile();
  slots.slot(1).storage = m.machine.dos().Allocate(file.size() + 4);
  std::memcpy(slots.slot(1).storage->bytes().data(), file.data(), file.size());
  for (auto _ : state) {
    images::SendSlot(m.machine.video(), slots, 1);
    benchmark::DoNotOptimize(m.machine.video().Memory());
  }
  state.counters["file_bytes"] = static_cast<double>(file.size());
}
BENCHMARK(BM_SendSlot);

#ifdef VORTELLE_HAVE_SDL_IMAGE
void BM_SdlImageLoadPcx(benchmark::State& state) {
  const std::vector<uint8_t>& file = BenchFile();
  for (auto _ : state) {
    SDL_RWops* rw = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
    SDL_Surface* surface = IMG_Load_RW(rw, 1);
    if (surface == nullptr) {
      state.SkipWithError(IMG_GetError());
      break;
    }
    benchmark::DoNotOptimize(surface->pixels);
    SDL_FreeSurface(surface);
  }
}
BENCHMARK(BM_SdlImageLoadPcx);
#endif

}  // namespace
}  // namespace vortelle
