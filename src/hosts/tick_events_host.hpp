#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "hosts/headless/scripted_input.hpp"
#include "platform/host.hpp"

namespace vortelle::hosts {

// The tick-triggered parts of the command line on any host: screenshots taken when the tick
// count first reaches their tick, and a limit that ends the show the way Esc does. It passes
// every call on to the host it wraps and looks at the clock before and after. The headless host
// does the same itself; this gives the window --screenshot-at and --max-ticks.
class TickEventsHost : public platform::Host {
 public:
  TickEventsHost(std::unique_ptr<platform::Host> inner, std::vector<TimedScreenshot> screenshots,
                 std::optional<uint32_t> max_ticks);

  void Idle(platform::Machine& machine, platform::WaitKind kind) override;
  void DrawingProgress(platform::Machine& machine) override;
  void ModeChanged(platform::Machine& machine) override;

  // The timed screenshots whose tick the show never reached.
  std::vector<TimedScreenshot> UnreachedScreenshots() const;
  // A screenshot could not be written (the message went to machine.err()).
  bool OutputFailed() const { return output_failed_; }

 private:
  void CatchUp(platform::Machine& machine);

  std::unique_ptr<platform::Host> inner_;
  std::vector<TimedScreenshot> screenshots_;  // by tick
  size_t next_screenshot_ = 0;
  std::optional<uint32_t> max_ticks_;
  bool output_failed_ = false;
};

}  // namespace vortelle::hosts
