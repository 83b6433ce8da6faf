#include "hosts/tick_events_host.hpp"

#include <algorithm>
#include <string>

#include "hosts/screenshot.hpp"
#include "platform/machine.hpp"
#include "runner/show_errors.hpp"

namespace vortelle::hosts {

TickEventsHost::TickEventsHost(std::unique_ptr<platform::Host> inner,
                               std::vector<TimedScreenshot> screenshots,
                               std::optional<uint32_t> max_ticks)
    : inner_(std::move(inner)), screenshots_(std::move(screenshots)), max_ticks_(max_ticks) {
  std::stable_sort(
      screenshots_.begin(), screenshots_.end(),
      [](const TimedScreenshot& a, const TimedScreenshot& b) { return a.tick < b.tick; });
}

void TickEventsHost::CatchUp(platform::Machine& machine) {
  uint32_t now = machine.clock().Ticks();
  while (next_screenshot_ < screenshots_.size() && screenshots_[next_screenshot_].tick <= now) {
    const TimedScreenshot& shot = screenshots_[next_screenshot_++];
    std::string error;
    if (!WritePagePng(machine.video(), platform::kFrontPage, shot.file, &error)) {
      machine.err() << "vortelle: cannot write screenshot " << shot.file.string() << ": " << error
                    << '\n';
      output_failed_ = true;
    }
  }
  if (max_ticks_ && now >= *max_ticks_) {
    throw platform::StopRequested{runner::kExitOk, {}, "tick limit " + std::to_string(*max_ticks_)};
  }
}

void TickEventsHost::Idle(platform::Machine& machine, platform::WaitKind kind) {
  CatchUp(machine);
  inner_->Idle(machine, kind);
  CatchUp(machine);
}

void TickEventsHost::DrawingProgress(platform::Machine& machine) {
  inner_->DrawingProgress(machine);
  CatchUp(machine);
}

void TickEventsHost::ModeChanged(platform::Machine& machine) { inner_->ModeChanged(machine); }

std::vector<TimedScreenshot> TickEventsHost::UnreachedScreenshots() const {
  return {screenshots_.begin() + static_cast<std::ptrdiff_t>(next_screenshot_), screenshots_.end()};
}

}  // namespace vortelle::hosts
