#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "hosts/frame_pacer.hpp"
#include "hosts/web/canvas_frame.hpp"
#include "platform/host.hpp"
#include "platform/machine.hpp"

namespace vortelle::hosts {

struct WebOptions {
  // CSS selectors: the element that takes the keys (the player, which can hold the focus) and
  // the canvas that takes the mouse and shows exactly the picture.
  std::string key_target;
  std::string canvas_target;
};

// What the web host measured, for the page's speed figures.
struct WebStats {
  uint64_t frames = 0;
  // Drawing time the show could not make up (it fell more than the catch-up limit behind the
  // wall clock, and the clock moved on): effect time the viewer did not see.
  uint64_t dropped_us = 0;
};

// The host of a person at a web page: the show plays in a canvas, in real time, exactly as in the
// window. The show's code runs as it is: every wait sleeps in the browser through Asyncify, which
// unwinds the module's stack, gives the page its turn (events, painting) and winds it back.
//
// Emulated time follows the page's monotonic clock and drawing is paced against it as the window
// paces it, so effects last as long. Frames go to the canvas only when the picture, the mode or
// the pointer changed, at most once per display refresh. Keys and buttons come from the page's
// events (through emscripten/html5.h) into a queue that the waits empty, as the window's event
// queue is emptied; a key or a button ends a wait's sleep at once.
class WebHost : public platform::Host {
 public:
  explicit WebHost(WebOptions options);
  ~WebHost() override;
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  void Idle(platform::Machine& machine, platform::WaitKind kind) override;
  void DrawingProgress(platform::Machine& machine) override;
  void ModeChanged(platform::Machine& machine) override;

  // Shows the current screen at once: the last one, when the show has ended.
  void PresentNow(platform::Machine& machine);
  const WebStats& stats() const { return stats_; }

 private:
  struct Event {
    enum class Kind { Keys, Move, Buttons };
    Kind kind = Kind::Keys;
    std::string keys;
    int x = 0;
    int y = 0;
    uint16_t buttons = 0;
  };

  static int OnKeyDown(int type, const void* event, void* self);
  static int OnMouse(int type, const void* event, void* self);
  static int OnBlur(int type, const void* event, void* self);
  void Queue(Event event);

  void StartClock(const platform::Machine& machine);
  uint64_t WallMicroseconds() const;
  void WaitUntil(platform::Machine& machine, uint64_t until_us, bool stop_on_input);
  void Sleep(uint64_t us);
  bool PumpEvents(platform::Machine& machine);
  void PresentIfDue(platform::Machine& machine, uint64_t now_us);

  WebOptions options_;
  CanvasFrame frame_;
  WebStats stats_;
  std::deque<Event> events_;
  uint16_t buttons_ = 0;

  bool started_ = false;
  uint64_t start_us_ = 0;  // the page's clock when emulated time stood at 0
  FramePacer pacer_;       // on the wall clock of WallMicroseconds
  uint64_t last_pump_us_ = 0;
  uint64_t last_yield_us_ = 0;
};

}  // namespace vortelle::hosts
