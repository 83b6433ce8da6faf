#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.hpp"
#include "platform/result.hpp"
#include "platform/video_adapter.hpp"

namespace vortelle::hosts {

// A screenshot taken when the tick count first reaches `tick`.
struct TimedScreenshot {
  uint32_t tick = 0;
  std::filesystem::path file;
};

// Parses TICK=FILE; a bad value fails with a message that names it.
platform::Result<TimedScreenshot> ParseTimedScreenshot(std::string_view text);

// A tick count: decimal digits only, within 32 bits.
std::optional<uint32_t> ParseTick(std::string_view text);

// What lies ahead on the tick count besides the show's own input. A host that jumps its clock
// over a wait for input (the headless host) asks it how far it may jump, so that no timed event
// is skipped, and whether anything at all is still to come.
class TickSchedule {
 public:
  virtual ~TickSchedule() = default;
  // The first tick after `now` at which something is due, if anything is.
  virtual std::optional<uint32_t> NextEventTick(uint32_t now) const = 0;
};

// Watches the emulated clock from the host side: called each time the clock may have moved, with
// the screen as it stands before the show draws at the new time (the recorder's frame clock).
class ClockWatcher {
 public:
  virtual ~ClockWatcher() = default;
  virtual void ClockAdvanced(platform::Machine& machine) = 0;
  // The first tick after `now` at which the watcher wants to see the screen, if any.
  virtual std::optional<uint32_t> NextEventTick(uint32_t now) const {
    (void)now;
    return std::nullopt;
  }
};

struct TickEventsOptions {
  std::vector<TimedScreenshot> screenshots;
  // The show ends like Esc when the tick count reaches this.
  std::optional<uint32_t> max_ticks;
  // Writes the front page to a file; WritePagePng when empty.
  std::function<platform::Result<void>(const platform::VideoAdapter&, const std::filesystem::path&)>
      write_page;
};

// The tick-triggered parts of a run, the same on every host: screenshots taken when the tick
// count first reaches their tick, a limit that ends the show the way Esc does, and the clock
// watchers. Every host is wrapped in it: it passes each call on to the host it wraps and looks
// at the clock before and after.
class TickEventsHost : public platform::Host, public TickSchedule {
 public:
  explicit TickEventsHost(TickEventsOptions options);
  TickEventsHost(std::unique_ptr<platform::Host> inner, TickEventsOptions options);

  // The host below; it may keep a pointer to this object as its TickSchedule.
  void Wrap(std::unique_ptr<platform::Host> inner) { inner_ = std::move(inner); }
  void AddWatcher(ClockWatcher* watcher) { watchers_.push_back(watcher); }

  void Idle(platform::Machine& machine, platform::WaitKind kind) override;
  void DrawingProgress(platform::Machine& machine) override;
  void ModeChanged(platform::Machine& machine) override;
  bool Replaying() const override { return inner_ && inner_->Replaying(); }
  bool HoldAtLastMoment() override { return inner_ && inner_->HoldAtLastMoment(); }

  std::optional<uint32_t> NextEventTick(uint32_t now) const override;

  // The timed screenshots whose tick the show never reached.
  std::vector<TimedScreenshot> UnreachedScreenshots() const;
  // A screenshot could not be written (the message went to machine.err()).
  bool OutputFailed() const { return output_failed_; }

 private:
  void CatchUp(platform::Machine& machine);

  std::unique_ptr<platform::Host> inner_;
  TickEventsOptions options_;
  size_t next_screenshot_ = 0;
  std::vector<ClockWatcher*> watchers_;
  bool output_failed_ = false;
};

}  // namespace vortelle::hosts
