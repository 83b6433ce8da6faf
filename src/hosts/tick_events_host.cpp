/*
 * Parses --screenshot-at values and runs the tick-triggered events around a wrapped host. The
 * constructor sorts the screenshots by tick and supplies a PNG writer when none is given. Each
 * Idle and DrawingProgress call goes on to the inner host, and CatchUp then tells the watchers
 * that the clock may have moved, writes each screenshot whose tick has come and throws a stop once
 * the limit is reached. next_screenshot_ is a cursor that CatchUp advances and that NextEventTick
 * and UnreachedScreenshots read.
 */
#include "hosts/tick_events_host.hpp"

#include <algorithm>
#include <charconv>
#include <string>

#if !VORTELLE_NO_PNG
#include "hosts/screenshot.hpp"
#endif
#include "platform/machine.hpp"

namespace vortelle::hosts {

std::optional<uint32_t> ParseTick(std::string_view text) {
  if (text.empty()) return std::nullopt;
  uint32_t value = 0;
  // from_chars takes no sign and no leading space and fails past 32 bits; the end check also
  // rejects trailing text such as "12x".
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

platform::Result<TimedScreenshot> ParseTimedScreenshot(std::string_view text) {
  size_t equals = text.find('=');
  std::optional<uint32_t> tick;
  if (equals != std::string_view::npos) tick = ParseTick(text.substr(0, equals));
  // Fails when there is no '=', when the tick before it is bad, or when nothing follows it; only
  // the first '=' splits, so the file name may hold more.
  if (!tick || equals + 1 == text.size()) {
    return platform::Error{"--screenshot-at '" + std::string(text) + "': expected TICK=FILE"};
  }
  return TimedScreenshot{*tick, std::filesystem::path(std::string(text.substr(equals + 1)))};
}

TickEventsHost::TickEventsHost(TickEventsOptions options) : options_(std::move(options)) {
  // CatchUp stops at the first tick still ahead, so the list must be ascending; a stable sort
  // keeps shots of equal tick in the order given.
  std::stable_sort(
      options_.screenshots.begin(), options_.screenshots.end(),
      [](const TimedScreenshot& a, const TimedScreenshot& b) { return a.tick < b.tick; });
#if !VORTELLE_NO_PNG
  if (!options_.write_page) {
    options_.write_page = [](const platform::VideoAdapter& video,
                             const std::filesystem::path& file) {
      return WritePagePng(video, platform::kFrontPage, file);
    };
  }
#endif
}

TickEventsHost::TickEventsHost(std::unique_ptr<platform::Host> inner, TickEventsOptions options)
    : TickEventsHost(std::move(options)) {
  Wrap(std::move(inner));
}

void TickEventsHost::CatchUp(platform::Machine& machine) {
  uint32_t now = machine.clock().Ticks();
  for (ClockWatcher* watcher : watchers_) watcher->ClockAdvanced(machine);

  // The screen as it stands when the tick is first reached, before the show draws at it.
  while (next_screenshot_ < options_.screenshots.size() &&
         options_.screenshots[next_screenshot_].tick <= now) {
    // One call may write several shots: if the clock jumps from 4 to 9, shots at 5 and 7 both
    // fire. The cursor moves before the write, so a failed shot is not tried again.
    const TimedScreenshot& shot = options_.screenshots[next_screenshot_++];
    platform::Result<void> written = options_.write_page(machine.video(), shot.file);
    if (!written) {
      machine.err() << "vortelle: screenshot at tick " << shot.tick << ": "
                    << written.error().message << '\n';
      // A failed write is only recorded, so the show keeps running.
      output_failed_ = true;
    }
  }
  // The limit is checked after the screenshots, so a shot at the limit tick is still taken.
  if (options_.max_ticks && now >= *options_.max_ticks) {
    throw platform::StopRequested{platform::StopRequested::Kind::Quit,
                                  {},
                                  "tick limit " + std::to_string(*options_.max_ticks)};
  }
}

std::optional<uint32_t> TickEventsHost::NextEventTick(uint32_t now) const {
  std::optional<uint32_t> next;
  auto consider = [&next, now](std::optional<uint32_t> tick) {
    // Only ticks strictly after now count, since anything due at now was handled already.
    if (tick && *tick > now && (!next || *tick < *next)) next = tick;
  };
  if (next_screenshot_ < options_.screenshots.size()) {
    consider(options_.screenshots[next_screenshot_].tick);
  }
  consider(options_.max_ticks);
  for (const ClockWatcher* watcher : watchers_) consider(watcher->NextEventTick(now));
  return next;
}

void TickEventsHost::Idle(platform::Machine& machine, platform::WaitKind kind) {
  // Checking before and after the wait fires events whose tick the clock reached either while
  // drawing or during the wait.
  CatchUp(machine);
  inner_->Idle(machine, kind);
  CatchUp(machine);
}

void TickEventsHost::DrawingProgress(platform::Machine& machine) {
  inner_->DrawingProgress(machine);
  CatchUp(machine);
}

void TickEventsHost::ModeChanged(platform::Machine& machine) { inner_->ModeChanged(machine); }

// The shots from the cursor on, still in tick order.
std::vector<TimedScreenshot> TickEventsHost::UnreachedScreenshots() const {
  return {options_.screenshots.begin() + static_cast<std::ptrdiff_t>(next_screenshot_),
          options_.screenshots.end()};
}

}  // namespace vortelle::hosts
