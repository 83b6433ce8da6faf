#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "hosts/frame_pacer.hpp"
#include "hosts/input_log.hpp"
#include "hosts/web/canvas_frame.hpp"
#include "platform/host.hpp"
#include "platform/machine.hpp"

namespace vortelle::hosts {

struct WebOptions {
  // CSS selectors: the element that takes the keys (the player, which can hold the focus) and
  // the canvas that takes the mouse and shows exactly the picture.
  std::string key_target;
  std::string canvas_target;
  // Where the show opens: the run before it is played unseen on the virtual clock, at free
  // speed, and the show plays in real time from there.
  uint64_t start_at_us = 0;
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
//
// Seeking works as in the window: the viewer's input is kept in an InputLog, and a seek the page
// asks for ends the run with platform::SeekRequested; the next run, on a fresh machine, replays
// the input unseen up to the moment and plays on in real time. A wait moves the clock as on the
// virtual clock (to the next tick, or not at all when input woke the show) so that the replay
// reaches the same screen. The page also holds the show (pause) and sets its speed.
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
  // A run that ended while replaying (a seek beyond the show's end) is played again to the
  // show's last picture, and the page holds it there.
  bool HoldAtLastMoment() override;
  bool Replaying() const override { return log_.Replaying(); }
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

  uint64_t WallMicroseconds() const;
  uint64_t EmulatedTarget() const;
  void Reanchor(const platform::Machine& machine);
  void StartAt(uint64_t target_us);
  bool BeginCall(platform::Machine& machine);
  void KeepAliveWhileReplaying(platform::Machine& machine);
  bool KeepResponsive(platform::Machine& machine);
  bool WaitUntil(platform::Machine& machine, uint64_t until_us, bool stop_on_input);
  void HoldWhilePaused(platform::Machine& machine);
  void Sleep(uint64_t us);
  // The page's requests (stop, seek, speed) and the queued events, handed over through the log;
  // true when one of them woke the show.
  bool PumpEvents(platform::Machine& machine);
  void TakePageRequests(platform::Machine& machine);
  bool HandEvent(platform::Machine& machine, Event event);
  void PresentIfDue(platform::Machine& machine, uint64_t now_us);
  void ReportPosition(const platform::Machine& machine, bool always);

  WebOptions options_;
  CanvasFrame frame_;
  WebStats stats_;
  std::deque<Event> events_;
  uint16_t buttons_ = 0;

  InputLog log_;
  uint64_t start_us_ = 0;  // the page's clock when the host was made
  // Emulated time follows the wall clock from an anchor, at the speed the page sets.
  uint64_t anchor_wall_us_ = 0;
  uint64_t anchor_emulated_us_ = 0;
  double rate_ = 1.0;
  bool paused_ = false;
  bool holding_ = false;          // the run replays to the show's last picture (HoldAtLastMoment)
  uint64_t last_picture_us_ = 0;  // the latest moment of a replay with a picture on screen
  FramePacer pacer_;              // on the wall clock of WallMicroseconds
  uint64_t last_pump_us_ = 0;
  uint64_t last_yield_us_ = 0;
  uint64_t last_position_us_ = 0;
};

}  // namespace vortelle::hosts
