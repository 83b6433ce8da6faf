// Any bytes as a show script, played once through the headless player: it must end, without a
// crash, an escaped exception or a read out of bounds. The script finds the demo's font and two
// small pictures beside it, so LOAD, SEND and FADE reach real pictures. Seeds and a dictionary:
//   build-fuzz/fuzz/script_fuzz -dict=fuzz/script_fuzz.dict CORPUS fuzz/seeds/script
#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "fuzz_directory.hpp"
#include "hosts/headless/headless_host.hpp"
#include "hosts/tick_events_host.hpp"
#include "images/pcx_writer.hpp"
#include "platform/machine.hpp"
#include "runner/player.hpp"

namespace {

namespace fs = std::filesystem;

// Emulated time is what bounds a run: every drawing costs ticks at the period speed, so a
// kaleidoscope of 30000 steps or a thousand FADE lines end at the limit like a viewer's Esc.
// 120 ticks (6.6 s) hold three of the longest effect (2.1 s) and cost a third of the time per
// input that 600 did.
constexpr uint32_t kMaxTicks = 120;

// Blocks of colour, so that a whole screen packs into a file that fits a picture slot.
std::vector<uint8_t> Blocks(int width, int height) {
  vortelle::images::ColourPicture picture{width, height, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      picture.colours.push_back(static_cast<uint8_t>((x / 160 + y / 22) & 15));
    }
  }
  return vortelle::images::EncodePcx(picture).value();
}

// The show's folder, made once for the whole run and removed when the fuzzer exits: the demo's
// font and two pictures.
class ShowDirectory {
 public:
  ShowDirectory() {
    fs::copy_file(fs::path(VORTELLE_SOURCE_DIR) / "examples/demo/HELV12.GFN",
                  dir_.path() / "HELV12.GFN");
    std::vector<uint8_t> small = Blocks(64, 40);
    std::vector<uint8_t> full = Blocks(640, 350);
    if (small.empty() || full.empty()) __builtin_trap();
    dir_.Write("PIC1.PCX", small.data(), small.size());
    dir_.Write("PIC2.PCX", full.data(), full.size());
  }
  const vortelle::fuzz::FuzzDirectory& dir() const { return dir_; }

 private:
  vortelle::fuzz::FuzzDirectory dir_{"vortelle-script-fuzz"};
};

class NullBuffer : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const ShowDirectory show_directory;
  const fs::path& dir = show_directory.dir().path();
  show_directory.dir().Write("VORTELLE.SPT", data, size);

  static NullBuffer null_buffer;
  static std::ostream null_stream(&null_buffer);

  vortelle::hosts::TickEventsOptions events;
  events.max_ticks = kMaxTicks;
  vortelle::hosts::TickEventsHost host(std::move(events));
  vortelle::hosts::HeadlessOptions headless;
  headless.schedule = &host;
  host.Wrap(std::make_unique<vortelle::hosts::HeadlessHost>(headless));
  vortelle::platform::MachineOptions machine_options;
  machine_options.directory = dir;
  machine_options.out = &null_stream;
  machine_options.err = &null_stream;
  vortelle::platform::Machine machine(host, machine_options);

  vortelle::runner::PlayerOptions player;
  player.passes = 1;
  player.splash = false;  // the same state, without 3 ms of drawing per input
  int exit_code = vortelle::runner::Player(machine, player).Run();
  if (exit_code < 0 || exit_code > 3) __builtin_trap();
  return 0;
}
