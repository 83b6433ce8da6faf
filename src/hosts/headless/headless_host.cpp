#include "hosts/headless/headless_host.hpp"

#include <algorithm>

#include "hosts/screenshot.hpp"
#include "runner/show_errors.hpp"

namespace vortelle::hosts {

namespace {
// The keystroke a PAUSE gets when --pause-ticks runs out.
constexpr char kStandInKey = ' ';
}  // namespace

HeadlessHost::HeadlessHost(HeadlessOptions options) : options_(std::move(options)) {
  for (ScriptedInput& input : options_.input) {
    (input.key.empty() ? buttons_ : keys_).push_back(input);
  }
  std::stable_sort(keys_.begin(), keys_.end(),
                   [](const ScriptedInput& a, const ScriptedInput& b) { return a.tick < b.tick; });
  std::stable_sort(
      options_.screenshots.begin(), options_.screenshots.end(),
      [](const TimedScreenshot& a, const TimedScreenshot& b) { return a.tick < b.tick; });
  if (!options_.write_page) {
    options_.write_page = [](const platform::VideoAdapter& video, const std::filesystem::path& file,
                             std::string* error) {
      return WritePagePng(video, platform::kFrontPage, file, error);
    };
  }
}

bool HeadlessHost::CatchUp(platform::Machine& machine) {
  uint32_t now = machine.clock().Ticks();

  // The screen as it stands when the tick is first reached, before the show draws at it.
  while (next_screenshot_ < options_.screenshots.size() &&
         options_.screenshots[next_screenshot_].tick <= now) {
    const TimedScreenshot& shot = options_.screenshots[next_screenshot_++];
    std::string error;
    if (!options_.write_page(machine.video(), shot.file, &error)) {
      machine.err() << "vortelle: cannot write screenshot " << shot.file.string() << ": " << error
                    << '\n';
      output_failed_ = true;
    }
  }

  bool arrived = false;
  while (next_key_ < keys_.size() && keys_[next_key_].tick <= now) {
    machine.keyboard().Push(keys_[next_key_++].key);
    arrived = true;
  }
  if (!buttons_.empty()) {
    uint16_t held = 0;
    for (const ScriptedInput& button : buttons_) {
      if (button.tick <= now && (!button.release_tick || now < *button.release_tick)) {
        held |= button.button;
      }
    }
    uint16_t before = machine.mouse().HostButtons();
    if (held != before) {
      machine.mouse().HostSetButtons(held);
      if (held & ~before) arrived = true;
    }
  }

  if (options_.max_ticks && now >= *options_.max_ticks) {
    throw platform::StopRequested{
        runner::kExitOk, {}, "tick limit " + std::to_string(*options_.max_ticks)};
  }
  return arrived;
}

bool HeadlessHost::InputPending(uint32_t now) const {
  if (next_key_ < keys_.size()) return true;
  return std::any_of(buttons_.begin(), buttons_.end(),
                     [now](const ScriptedInput& button) { return button.tick > now; });
}

uint32_t HeadlessHost::NextTick(uint32_t now, bool input_wait) const {
  uint64_t next = uint64_t{now} + 1;  // now is below UINT32_MAX here
  if (!input_wait) return static_cast<uint32_t>(next);
  // Nothing the show polls changes before the next scripted event, screenshot or limit, so a
  // wait for input can jump straight there.
  uint64_t jump = UINT32_MAX;
  if (next_key_ < keys_.size()) jump = std::min<uint64_t>(jump, keys_[next_key_].tick);
  for (const ScriptedInput& button : buttons_) {
    if (button.tick > now) jump = std::min<uint64_t>(jump, button.tick);
    if (button.release_tick && *button.release_tick > now) {
      jump = std::min<uint64_t>(jump, *button.release_tick);
    }
  }
  if (next_screenshot_ < options_.screenshots.size()) {
    jump = std::min<uint64_t>(jump, options_.screenshots[next_screenshot_].tick);
  }
  if (options_.max_ticks) jump = std::min<uint64_t>(jump, *options_.max_ticks);
  if (options_.pause_ticks > 0) {
    jump = std::min<uint64_t>(jump, uint64_t{wait_start_} + options_.pause_ticks);
  }
  return static_cast<uint32_t>(std::clamp<uint64_t>(jump, next, UINT32_MAX));
}

void HeadlessHost::Idle(platform::Machine& machine, platform::WaitKind kind) {
  platform::Clock& clock = machine.clock();
  CatchUp(machine);
  uint32_t now = clock.Ticks();
  bool input_wait = kind == platform::WaitKind::Input;
  if (input_wait) {
    if (!waiting_for_input_) {
      waiting_for_input_ = true;
      wait_start_ = now;
    }
    // A tick limit or a screenshot still to come is worth waiting for; nothing else is.
    bool something_ahead =
        InputPending(now) || options_.max_ticks || next_screenshot_ < options_.screenshots.size();
    if (options_.pause_ticks == 0 && !something_ahead) {
      throw platform::StopRequested{
          runner::kExitStarved,
          "vortelle: the show waits for a key at tick " + std::to_string(now) +
              " and no scripted input is left (see --keys and --pause-ticks)",
          "waiting for input that cannot come"};
    }
  } else {
    waiting_for_input_ = false;
  }
  if (now == UINT32_MAX) {
    // The 32-bit tick count cannot go on (after more than seven years of emulated time).
    throw platform::StopRequested{runner::kExitOk, {}, "the tick count reached its end"};
  }

  clock.AdvanceTo(platform::Clock::MicrosecondsAtTick(NextTick(now, input_wait)));
  bool arrived = CatchUp(machine);

  if (input_wait) {
    if (arrived) {
      waiting_for_input_ = false;
    } else if (options_.pause_ticks > 0 && clock.Ticks() - wait_start_ >= options_.pause_ticks) {
      machine.keyboard().Push(std::string(1, kStandInKey));
      waiting_for_input_ = false;
    }
  }
}

void HeadlessHost::DrawingProgress(platform::Machine& machine) {
  // Drawing means the show is not waiting for input.
  waiting_for_input_ = false;
  CatchUp(machine);
}

std::vector<TimedScreenshot> HeadlessHost::UnreachedScreenshots() const {
  return {options_.screenshots.begin() + static_cast<std::ptrdiff_t>(next_screenshot_),
          options_.screenshots.end()};
}

}  // namespace vortelle::hosts
