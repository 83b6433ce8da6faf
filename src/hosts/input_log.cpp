/*
 * Logs and replays host input by call number: BeginCall numbers each host call and hands over
 * events filed under it; outside replay, Hand applies a live event, files it under the current
 * call and, for keys or buttons, drops the later logged events. Restart rewinds to replay until
 * the clock reaches a target.
 */
#include "hosts/input_log.hpp"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace vortelle::hosts {

bool HandOver(platform::Machine& machine, const InputEvent& event) {
  switch (event.kind) {
    case InputEvent::Kind::Keys:
      machine.keyboard().Push(event.keys);
      // Keys and buttons wake a waiting show; moves and clock jumps do not.
      return true;
    case InputEvent::Kind::Move:
      machine.mouse().HostMove(event.x, event.y);
      return false;
    case InputEvent::Kind::Buttons:
      machine.mouse().HostSetButtons(event.buttons);
      return true;
    case InputEvent::Kind::Clock:
      machine.clock().AdvanceTo(event.to_us);
      return false;
  }
  return false;
}

void FinishIdle(platform::Clock& clock, bool woke) {
  // At tick 7 an unwoken wait ends at the start of tick 8.
  if (!woke) clock.AdvanceTo(platform::Clock::MicrosecondsAtTick(clock.Ticks() + 1));
}

void InputLog::Restart(uint64_t target_us) {
  call_ = 0;
  next_ = 0;
  last_call_us_ = 0;
  target_us_ = target_us;
  replaying_ = true;
}

void InputLog::DropFrom(uint64_t time_us) {
  std::erase_if(events_, [time_us](const InputEvent& event) { return event.time_us >= time_us; });
  // Keeps the replay position within the shortened log.
  next_ = std::min(next_, events_.size());
}

bool InputLog::BeginCall(platform::Machine& machine) {
  const uint64_t call = call_++;
  last_call_us_ = machine.clock().NowMicroseconds();
  if (replaying_ && last_call_us_ >= target_us_) replaying_ = false;
  bool woke = false;
  // The test is call <= call, so events of earlier calls still pending are handed over as well.
  while (next_ < events_.size() && events_[next_].call <= call) {
    woke = HandOver(machine, events_[next_++]) || woke;
  }
  return woke;
}

bool InputLog::Hand(platform::Machine& machine, InputEvent event) {
  if (replaying_) return false;
  // Filed under the call in progress, the one BeginCall last numbered, after the events of
  // that call handed over already; the kept events are all of later calls.
  event.call = call_ == 0 ? 0 : call_ - 1;
  event.time_us = machine.clock().NowMicroseconds();
  const bool woke = HandOver(machine, event);
  const bool branches =
      event.kind == InputEvent::Kind::Keys || event.kind == InputEvent::Kind::Buttons;
  events_.insert(events_.begin() + static_cast<std::ptrdiff_t>(next_++), std::move(event));
  // A keystroke or button change discards the events logged after it; a move or clock event keeps
  // them.
  if (branches) events_.resize(next_);
  return woke;
}

}  // namespace vortelle::hosts
