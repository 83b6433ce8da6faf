#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "hosts/tick_events_host.hpp"
#include "platform/machine.hpp"

namespace vortelle::hosts {

// The picture a page shows: the front page in graphics mode or the 80 x 25 text screen in text
// mode, 640 x 350, the same frame rendering as the window, with the mouse driver's arrow on top
// while the show shows it. Handed to the page as RGBA bytes, the canvas's own order.
class CanvasFrame {
 public:
  void Present(const platform::Machine& machine);

 private:
  std::vector<uint32_t> pixels_ = std::vector<uint32_t>(640 * 350);
};

// The page's test hook, the counterpart of --screenshot-at: the screen is shown when the virtual
// clock first reaches `tick`, before the show draws anything at that tick, and stays as it was.
class FrameAtTick : public ClockWatcher {
 public:
  explicit FrameAtTick(uint32_t tick) : tick_(tick) {}
  void ClockAdvanced(platform::Machine& machine) override;
  std::optional<uint32_t> NextEventTick(uint32_t now) const override;
  bool Shown() const { return shown_; }

 private:
  uint32_t tick_;
  bool shown_ = false;
  CanvasFrame frame_;
};

}  // namespace vortelle::hosts
