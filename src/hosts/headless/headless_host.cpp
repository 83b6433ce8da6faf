#include "hosts/headless/headless_host.hpp"

#include <algorithm>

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
}

bool HeadlessHost::CatchUp(platform::Machine& machine) {
  uint32_t now = machine.clock().Ticks();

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
  if (options_.schedule) {
    if (std::optional<uint32_t> event = options_.schedule->NextEventTick(now)) {
      jump = std::min<uint64_t>(jump, *event);
    }
  }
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
    bool something_ahead = InputPending(now) ||
                           (options_.schedule && options_.schedule->NextEventTick(now).has_value());
    if (options_.pause_ticks == 0 && !something_ahead) {
      throw platform::StopRequested{
          platform::StopRequested::Kind::Starved,
          "vortelle: the show waits for a key at tick " + std::to_string(now) +
              " and no scripted input is left (see --keys and --pause-ticks)",
          "waiting for input that cannot come"};
    }
  } else {
    waiting_for_input_ = false;
  }
  if (now == UINT32_MAX) {
    // The 32-bit tick count cannot go on (after more than seven years of emulated time).
    throw platform::StopRequested{
        platform::StopRequested::Kind::Quit, {}, "the tick count reached its end"};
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

}  // namespace vortelle::hosts
