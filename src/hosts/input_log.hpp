#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/machine.hpp"

namespace vortelle::hosts {

// One thing the viewer did that the emulated PC was told of: a key string put in the keyboard
// buffer, the pointer moved, or the buttons held changed. It is filed under the host call that
// handed it over (every Idle and DrawingProgress of a run is numbered from 0) and the emulated
// time then, so that a replay hands it over at exactly the same point of the show.
struct InputEvent {
  enum class Kind : uint8_t { Keys, Move, Buttons };
  uint64_t call = 0;
  uint64_t time_us = 0;
  Kind kind = Kind::Keys;
  std::string keys;  // Keys: one key string
  int16_t x = 0;     // Move: the driver's position
  int16_t y = 0;
  uint16_t buttons = 0;  // Buttons: the buttons held from then on

  bool operator==(const InputEvent&) const = default;
};

// Hands the event to the machine; true when it can end a wait for input (a key or a change of
// the buttons; a move cannot).
bool HandOver(platform::Machine& machine, const InputEvent& event);

// After an Idle's events: a wait that no input woke goes on at the start of the next tick; one
// that input woke returns at once, so the show sees the input at the time it was handed over.
void FinishIdle(platform::Clock& clock, bool woke);

// The viewer's input of one show, as the real-time hosts keep it. A show is a pure function of
// its files, its options and this log: a fresh machine that is handed the logged events at the
// same host calls reaches exactly the same screen. A seek is such a replay up to its target,
// after which the log goes on filing what the viewer does.
class InputLog {
 public:
  InputLog() = default;
  // A log of an earlier run, to replay after Restart.
  explicit InputLog(std::vector<InputEvent> events) : events_(std::move(events)) {}

  // Starts a fresh run on a fresh machine: host calls are numbered from 0 again and the events
  // filed so far are replayed until the clock reaches `target_us`; events of later calls are
  // dropped then, and the log goes live.
  void Restart(uint64_t target_us);

  // Every Idle and DrawingProgress begins with this. While replaying, hands over the events
  // filed under this call; true when one of them woke the show.
  bool BeginCall(platform::Machine& machine);
  // Hands a live event over and files it under the current call; dropped while replaying (the
  // viewer's input goes to the show only once it plays in real time). True when it woke the show.
  bool Hand(platform::Machine& machine, InputEvent event);

  bool Replaying() const { return replaying_; }
  uint64_t TargetUs() const { return target_us_; }
  const std::vector<InputEvent>& events() const { return events_; }

 private:
  std::vector<InputEvent> events_;
  uint64_t call_ = 0;  // the number of the next call
  size_t next_ = 0;    // the next event to replay
  uint64_t target_us_ = 0;
  bool replaying_ = false;
};

}  // namespace vortelle::hosts
