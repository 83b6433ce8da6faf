#pragma once

#include <cstdint>
#include <string>

namespace vortelle::platform {

class Machine;

// What a wait is waiting for: only time (DELAY's end, a pacing deadline, the splash screen) or
// input that only the viewer can give (PAUSE, "press any key").
enum class WaitKind { Time, Input };

// Thrown by a host to end the show from outside: the window was closed, Ctrl+C, a tick limit,
// or a headless run waiting for input that can never come.
struct StopRequested {
  enum class Kind {
    Quit,     // as Esc: the window closed, Ctrl+C, a tick limit
    Starved,  // a headless show waits for input that can never come
  };
  Kind kind = Kind::Quit;
  std::string message;  // empty for a quiet stop
  std::string reason;   // for the run log when the message is empty ("tick limit reached")
};

// Thrown by a real-time host when the viewer asks for another moment of the show. The player
// does not catch it: the program builds a fresh Machine and Player, and the host replays the
// viewer's input on them up to `target_us` of emulated time before it plays on in real time.
struct SeekRequested {
  uint64_t target_us = 0;
};

// Everything that differs between a window, a headless run and a recording lives below this
// interface. The show code never knows which host it runs on.
class Host {
 public:
  virtual ~Host() = default;

  // The program has nothing to do until the next tick or input event: advance the virtual clock
  // (headless) or sleep (window). Every busy-wait loop calls this once per pass.
  virtual void Idle(Machine& machine, WaitKind kind) = 0;

  // Drawing has charged emulated time (called every fraction of a millisecond of drawing cost,
  // never from inside the adapter's hot path). A window host presents frames and sleeps to keep
  // pace; a headless host checks its tick-triggered screenshots and limits.
  virtual void DrawingProgress(Machine& machine) { (void)machine; }

  // The BIOS switched between graphics mode 10h and text mode 3.
  virtual void ModeChanged(Machine& machine) { (void)machine; }

  // True while a seek replays the show unseen up to its moment: what the show says meanwhile
  // was said before, or belongs to a stretch the viewer skipped.
  virtual bool Replaying() const { return false; }
  // The show ended while replaying, before the moment a seek asked for: the host makes the next
  // run stop at the show's last moment, held there for the viewer, and returns true. False when
  // the host does not seek, or this run was that stop already.
  virtual bool HoldAtLastMoment() { return false; }
};

}  // namespace vortelle::platform
