#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/machine.hpp"

namespace vortelle::hosts {

// One thing the viewer did that the emulated PC was told of: a key string put in the keyboard
// buffer, the pointer moved, or the buttons held changed; or a jump of the emulated clock that
// the wall clock forced (drawing fell too far behind it to make the time up). It is filed under
// the host call that
// handed it over (every Idle and DrawingProgress of a run is numbered from 0) and the emulated
// time then, so that a replay hands it over at exactly the same point of the show.
struct InputEvent {
  enum class Kind : uint8_t { Keys, Move, Buttons, Clock };
  uint64_t call = 0;
  uint64_t time_us = 0;
  Kind kind = Kind::Keys;
  std::string keys;  // Keys: one key string
  int16_t x = 0;     // Move: the driver's position
  int16_t y = 0;
  uint16_t buttons = 0;  // Buttons: the buttons held from then on
  uint64_t to_us = 0;    // Clock: the emulated time the clock jumped to

  bool operator==(const InputEvent&) const = default;

  static InputEvent Key(std::string key) {
    InputEvent event;
    event.kind = Kind::Keys;
    event.keys = std::move(key);
    return event;
  }
  static InputEvent Move(int x, int y) {
    InputEvent event;
    event.kind = Kind::Move;
    event.x = static_cast<int16_t>(x);
    event.y = static_cast<int16_t>(y);
    return event;
  }
  static InputEvent Buttons(uint16_t held) {
    InputEvent event;
    event.kind = Kind::Buttons;
    event.buttons = held;
    return event;
  }
  static InputEvent Clock(uint64_t to) {
    InputEvent event;
    event.kind = Kind::Clock;
    event.to_us = to;
    return event;
  }
};

// Hands the event to the machine; true when it can end a wait for input (a key or a change of
// the buttons; a move or a jump of the clock cannot).
bool HandOver(platform::Machine& machine, const InputEvent& event);

// After an Idle's events: a wait that no input woke goes on at the start of the next tick; one
// that input woke returns at once, so the show sees the input at the time it was handed over.
void FinishIdle(platform::Clock& clock, bool woke);

// The viewer's input of one show, as the real-time hosts keep it. A show is a pure function of
// its files, its options and this log: a fresh machine that is handed the logged events at the
// same host calls reaches exactly the same screen. A seek is such a replay up to its target,
// after which the show plays in real time. What the viewer did later than the target is kept
// and handed over again at its calls, so that a seek back and playing on shows what was shown
// before; the viewer's next key or button there starts another future, and the kept one is
// dropped from that call on.
class InputLog {
 public:
  InputLog() = default;
  // A log of an earlier run, to replay after Restart.
  explicit InputLog(std::vector<InputEvent> events) : events_(std::move(events)) {}

  // Starts a fresh run on a fresh machine: host calls are numbered from 0 again and the events
  // filed so far are replayed; the run is unseen until the clock reaches `target_us`, and plays
  // in real time from there.
  void Restart(uint64_t target_us);

  // Forgets what was handed over at `time_us` or later: the show it belonged to has changed.
  void DropFrom(uint64_t time_us);

  // Every Idle and DrawingProgress begins with this. Hands over the events filed under this
  // call, unseen before the target and in real time after it; true when one of them woke the
  // show.
  bool BeginCall(platform::Machine& machine);
  // Hands a live event over and files it under the current call; dropped while replaying (the
  // viewer's input goes to the show only once it plays in real time). A key or a button drops
  // the kept events of later calls: the show goes another way from here. True when it woke the
  // show.
  bool Hand(platform::Machine& machine, InputEvent event);

  bool Replaying() const { return replaying_; }
  // True while events of later calls are kept to be handed over: the run repeats an earlier one,
  // and only those events may move the clock.
  bool Repeating() const { return next_ < events_.size(); }
  uint64_t TargetUs() const { return target_us_; }
  // The emulated time at the latest host call of this run.
  uint64_t LastCallUs() const { return last_call_us_; }
  const std::vector<InputEvent>& events() const { return events_; }

 private:
  std::vector<InputEvent> events_;
  uint64_t call_ = 0;  // the number of the next call
  size_t next_ = 0;    // the next event to hand over
  uint64_t target_us_ = 0;
  uint64_t last_call_us_ = 0;
  bool replaying_ = false;
};

}  // namespace vortelle::hosts
