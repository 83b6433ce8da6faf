#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "hosts/headless/scripted_input.hpp"
#include "platform/host.hpp"
#include "platform/machine.hpp"

namespace vortelle::hosts {

struct HeadlessOptions {
  std::vector<ScriptedInput> input;
  // A wait for input that gets none within this many ticks goes on as if a key were pressed;
  // 0 turns that off, and a wait that no scripted input can end then stops the show.
  uint32_t pause_ticks = 90;
  // The show ends like Esc when the tick count reaches this.
  std::optional<uint32_t> max_ticks;
  std::vector<TimedScreenshot> screenshots;
  // Writes the front page to a file; WritePagePng when empty.
  std::function<bool(const platform::VideoAdapter&, const std::filesystem::path&, std::string*)>
      write_page;
};

// The host of tests, CI and exports: a virtual clock that jumps instead of sleeping. Idle moves
// emulated time to the start of the next tick, so every wait takes exactly the ticks it asks for
// and a run is deterministic. At every advance of the clock it delivers the scripted input that
// is due, takes the screenshots that are due, and applies the tick limit.
class HeadlessHost : public platform::Host {
 public:
  HeadlessHost() : HeadlessHost(HeadlessOptions{}) {}
  explicit HeadlessHost(HeadlessOptions options);

  void Idle(platform::Machine& machine, platform::WaitKind kind) override;
  void DrawingProgress(platform::Machine& machine) override;

  // The timed screenshots whose tick the show never reached.
  std::vector<TimedScreenshot> UnreachedScreenshots() const;
  // A screenshot could not be written (the message went to machine.err()).
  bool OutputFailed() const { return output_failed_; }

 private:
  // Brings everything up to the clock; true when a keystroke or a button press arrived.
  bool CatchUp(platform::Machine& machine);
  // Scripted input that has not arrived yet and could end a wait.
  bool InputPending(uint32_t now) const;
  // The tick Idle moves the clock to.
  uint32_t NextTick(uint32_t now, bool input_wait) const;

  HeadlessOptions options_;
  std::vector<ScriptedInput> keys_;     // by tick
  std::vector<ScriptedInput> buttons_;  // as given
  size_t next_key_ = 0;
  size_t next_screenshot_ = 0;
  bool waiting_for_input_ = false;
  uint32_t wait_start_ = 0;
  bool output_failed_ = false;
};

}  // namespace vortelle::hosts
