// Writes the screen a viewer sees when the tick count first reaches TICK, as an RGB PNG: the front
// page in graphics mode, the 80 x 25 text screen in text mode. The browser tests compare the
// page's canvas with it where the show is in text mode (a --screenshot-at picture is always the
// graphics page).
//
//   vortelle_frame_reference DIR TICK OUT.png
#include <png.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hosts/frame.hpp"
#include "hosts/headless/headless_host.hpp"
#include "hosts/tick_events_host.hpp"
#include "platform/machine.hpp"
#include "runner/player.hpp"

namespace vortelle {
namespace {

// Captures the screen once, at the first clock advance whose tick count has reached the target; an
// empty pixel vector means nothing has been captured yet.
class ScreenAtTick : public hosts::ClockWatcher {
 public:
  explicit ScreenAtTick(uint32_t tick) : tick_(tick) {}
  void ClockAdvanced(platform::Machine& machine) override {
    // After the first capture every later advance returns here, so the frame is never overwritten;
    // with a target of 500 and the clock jumping from 498 to 503, the capture happens at 503.
    if (!pixels_.empty() || machine.clock().Ticks() < tick_) return;
    pixels_.resize(hosts::kFrameWidth * hosts::kFrameHeight);
    // The graphics front page is rendered in graphics mode and the text console otherwise, into
    // one buffer of the same frame size.
    if (machine.Mode() == platform::DisplayMode::Graphics640x350) {
      hosts::RenderPage(machine.video(), platform::kFrontPage, pixels_.data(), hosts::kFrameWidth);
    } else {
      hosts::RenderConsole(machine.console(), pixels_.data(), hosts::kFrameWidth);
    }
  }
  // Asks the host for an event at the target tick only while nothing is captured and the target
  // still lies ahead.
  std::optional<uint32_t> NextEventTick(uint32_t now) const override {
    if (!pixels_.empty() || tick_ <= now) return std::nullopt;
    return tick_;
  }
  const std::vector<uint32_t>& pixels() const { return pixels_; }

 private:
  uint32_t tick_;
  std::vector<uint32_t> pixels_;
};

// Returns false when the file cannot be opened or libpng fails; the FILE is closed by its
// unique_ptr on every path.
bool WritePng(const std::vector<uint32_t>& argb, const char* file) {
  std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(file, "wb"), &std::fclose);
  if (!out) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // A null info also covers a null png, since info is only created once png exists; libpng errors
  // jump back to this setjmp, where both structures are destroyed.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, out.get());
  png_set_IHDR(png, info, hosts::kFrameWidth, hosts::kFrameHeight, 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(hosts::kFrameWidth * 3);
  for (int y = 0; y < hosts::kFrameHeight; ++y) {
    for (int x = 0; x < hosts::kFrameWidth; ++x) {
      // The top byte of each pixel is dropped: 0x00AA5500 becomes the bytes AA, 55, 00.
      uint32_t p = argb[y * hosts::kFrameWidth + x];
      row[x * 3] = static_cast<png_byte>(p >> 16);
      row[x * 3 + 1] = static_cast<png_byte>(p >> 8);
      row[x * 3 + 2] = static_cast<png_byte>(p);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace
}  // namespace vortelle

int main(int argc, char** argv) {
  using namespace vortelle;
  // Usage errors exit with 2, failures while running or writing with 1.
  if (argc != 4) {
    std::fprintf(stderr, "usage: vortelle_frame_reference DIR TICK OUT.png\n");
    return 2;
  }
  std::optional<uint32_t> tick = hosts::ParseTick(argv[2]);
  if (!tick) {
    std::fprintf(stderr, "vortelle_frame_reference: bad tick %s\n", argv[2]);
    return 2;
  }
  hosts::TickEventsOptions events;
  events.max_ticks = *tick;
  hosts::TickEventsHost host(std::move(events));
  ScreenAtTick screen(*tick);
  host.AddWatcher(&screen);
  hosts::HeadlessOptions headless;
  headless.schedule = &host;
  host.Wrap(std::make_unique<hosts::HeadlessHost>(std::move(headless)));
  platform::MachineOptions options;
  options.directory = argv[1];
  platform::Machine machine(host, options);
  runner::PlayerOptions player_options;
  player_options.passes = 1;
  runner::Player(machine, player_options).Run();
  // Still empty when the clock never reached the tick before the run finished.
  if (screen.pixels().empty()) {
    std::fprintf(stderr, "vortelle_frame_reference: the show ended before tick %u\n", *tick);
    return 1;
  }
  if (!WritePng(screen.pixels(), argv[3])) {
    std::fprintf(stderr, "vortelle_frame_reference: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
