#pragma once

#include <cstdint>
#include <vector>

#include "hosts/headless/headless_host.hpp"
#include "images/pcx_writer.hpp"
#include "platform/machine.hpp"

namespace vortelle::bench {

// A full-screen picture like a converted photograph: smooth bands that compress into long runs
// in the upper half, error-diffusion-like noise that hardly compresses in the lower half.
inline images::ColourPicture BenchPicture() {
  images::ColourPicture picture{640, 350, std::vector<uint8_t>(640 * 350)};
  uint32_t noise = 12345;
  for (int y = 0; y < 350; ++y) {
    for (int x = 0; x < 640; ++x) {
      noise = noise * 1103515245u + 12345u;
      const int smooth = (x / 40 + y / 25) % 16;
      const int grain = (smooth + static_cast<int>((noise >> 16) % 3)) % 16;
      picture.colours[static_cast<size_t>(y * 640 + x)] =
          static_cast<uint8_t>(y < 175 ? smooth : grain);
    }
  }
  return picture;
}

// A headless machine in mode 10h: Idle jumps to the next tick, so pacing costs no wall time.
struct BenchMachine {
  explicit BenchMachine(platform::Speed speed = platform::Speed::Max)
      : machine(host, Options(speed)) {
    machine.SetBiosVideoMode(platform::BiosVideoMode::Graphics640x350);
  }
  static platform::MachineOptions Options(platform::Speed speed) {
    platform::MachineOptions options;
    options.speed = speed;
    return options;
  }
  hosts::HeadlessHost host;
  platform::Machine machine;
};

}  // namespace vortelle::bench
