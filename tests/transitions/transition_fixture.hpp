#pragma once

#include <cstdint>
#include <vector>

#include "hosts/headless/headless_host.hpp"
#include "images/pcx_decoder.hpp"
#include "images/pcx_fixture.hpp"
#include "platform/graphics_registers.hpp"
#include "platform/machine.hpp"
#include "transitions/transition_state.hpp"

namespace vortelle::testing {

// The headless host, counting the passes of busy-wait loops and the front-page writes made
// between them, so a test can see the batches of a paced wipe.
class RecordingHost : public hosts::HeadlessHost {
 public:
  void Idle(platform::Machine& machine, platform::WaitKind kind) override {
    ++idles;
    writes_at_idle.push_back(machine.video().FrontPageWrites());
    HeadlessHost::Idle(machine, kind);
  }
  // Ends the run from outside once drawing has cost some emulated time.
  void DrawingProgress(platform::Machine& /*machine*/) override {
    if (stop_on_progress) throw platform::StopRequested{};
  }
  int idles = 0;
  std::vector<uint64_t> writes_at_idle;
  bool stop_on_progress = false;
};

// A headless machine in mode 10h with free drawing, a picture decoded into the back page and
// another one on the front page.
struct TransitionFixture {
  explicit TransitionFixture(platform::Speed speed = platform::Speed::Max)
      : machine(host, Options(speed)) {
    machine.SetBiosVideoMode(platform::BiosVideoMode::Graphics640x350);
    images::DecodePcx(machine.video(), PatternPcx(), platform::kBackPage);
    platform::ResetGraphicsController(machine.video());
    back = machine.video().PageColours(platform::kBackPage);
    // The front picture differs from the back one in every pixel, so any pixel an effect
    // leaves out shows.
    std::vector<uint8_t> front = back;
    for (size_t i = 0; i < front.size(); ++i) {
      front[i] = static_cast<uint8_t>((front[i] + 1 + (i * 7 + i / 640) % 15) % 16);
    }
    SetFront(front);
    front_before = machine.video().PageColours(platform::kFrontPage);
  }
  void SetFront(const std::vector<uint8_t>& colours) {
    for (int y = 0; y < platform::kScreenHeight; ++y) {
      for (int x = 0; x < platform::kScreenWidth; ++x) {
        machine.video().SetPixelColour(
            platform::kFrontPage, x, y,
            colours[static_cast<size_t>(y * platform::kScreenWidth + x)]);
      }
    }
  }
  static platform::MachineOptions Options(platform::Speed speed) {
    platform::MachineOptions options;
    options.speed = speed;
    return options;
  }
  std::vector<uint8_t> Front() const { return machine.video().PageColours(platform::kFrontPage); }
  std::vector<uint8_t> Back() const { return machine.video().PageColours(platform::kBackPage); }

  // The batches seen: stretches between busy-wait passes in which the front page was written.
  int Batches(uint64_t writes_before) const {
    int batches = 0;
    uint64_t last = writes_before;
    for (uint64_t w : host.writes_at_idle) {
      if (w != last) ++batches;
      last = w;
    }
    if (machine.video().FrontPageWrites() != last) ++batches;
    return batches;
  }

  RecordingHost host;
  platform::Machine machine;
  transitions::TransitionState state;
  std::vector<uint8_t> back;
  std::vector<uint8_t> front_before;
};

}  // namespace vortelle::testing
