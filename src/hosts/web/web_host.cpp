#include "hosts/web/web_host.hpp"

#include <emscripten/html5.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "hosts/drawing_pace.hpp"
#include "hosts/frame.hpp"
#include "hosts/web/dom_keys.hpp"
#include "hosts/web/web_page.hpp"

namespace vortelle::hosts {

namespace {

// While drawing, events are looked at no more often than this.
constexpr uint64_t kDrawingPumpUs = 2'000;
// Drawing that never gets ahead of the wall clock (a slow computer) still gives the page its turn
// this often, so that frames are painted and the page answers.
constexpr uint64_t kYieldUs = 50'000;
// A replay gives the page its turn (a stop, another seek) this often.
constexpr uint64_t kReplayYieldUs = 50'000;
// The page is told where the show stands this often while it plays.
constexpr uint64_t kPositionUs = 250'000;
// The speeds the page may ask for.
constexpr double kSlowestRate = 0.25;
constexpr double kFastestRate = 8.0;
// While the show is held, the page is looked at this often (a resume or a seek wakes it at once).
constexpr int kPausedWaitMs = 100;

uint16_t ButtonBit(unsigned short dom_button) {
  switch (dom_button) {
    case 0:
      return platform::kMouseLeft;
    case 1:
      return platform::kMouseMiddle;
    case 2:
      return platform::kMouseRight;
    default:
      return 0;
  }
}

}  // namespace

WebHost::WebHost(WebOptions options) : options_(std::move(options)) {
  start_us_ = static_cast<uint64_t>(vortelle_page_now_us());
  StartAt(options_.start_at_us);
  const char* keys = options_.key_target.c_str();
  const char* canvas = options_.canvas_target.c_str();
  auto key = [](int type, const EmscriptenKeyboardEvent* event, void* self) -> EM_BOOL {
    return OnKeyDown(type, event, self);
  };
  auto mouse = [](int type, const EmscriptenMouseEvent* event, void* self) -> EM_BOOL {
    return OnMouse(type, event, self);
  };
  auto blur = [](int type, const EmscriptenFocusEvent* event, void* self) -> EM_BOOL {
    return OnBlur(type, event, self);
  };
  emscripten_set_keydown_callback(keys, this, true, key);
  emscripten_set_blur_callback(keys, this, true, blur);
  emscripten_set_mousemove_callback(canvas, this, true, mouse);
  emscripten_set_mousedown_callback(canvas, this, true, mouse);
  // A button let go outside the canvas still ends its press.
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, mouse);
}

WebHost::~WebHost() {
  emscripten_set_keydown_callback(options_.key_target.c_str(), nullptr, true, nullptr);
  emscripten_set_blur_callback(options_.key_target.c_str(), nullptr, true, nullptr);
  emscripten_set_mousemove_callback(options_.canvas_target.c_str(), nullptr, true, nullptr);
  emscripten_set_mousedown_callback(options_.canvas_target.c_str(), nullptr, true, nullptr);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
}

int WebHost::OnKeyDown(int /*type*/, const void* event, void* self) {
  auto* host = static_cast<WebHost*>(self);
  const auto* key = static_cast<const EmscriptenKeyboardEvent*>(event);
  DomModifiers modifiers{key->shiftKey != 0, key->ctrlKey != 0, key->altKey != 0,
                         key->metaKey != 0};
  if (IsDomFullscreenToggle(key->key, modifiers)) {
    if (!key->repeat) vortelle_page_toggle_fullscreen();
    return 1;
  }
  std::string keys = KeyStringForDomKey(key->key, modifiers);
  if (keys.empty()) return 0;
  host->Queue({Event::Kind::Keys, std::move(keys)});
  return 1;
}

int WebHost::OnMouse(int type, const void* event, void* self) {
  auto* host = static_cast<WebHost*>(self);
  const auto* mouse = static_cast<const EmscriptenMouseEvent*>(event);
  if (type == EMSCRIPTEN_EVENT_MOUSEUP) {
    uint16_t bit = ButtonBit(mouse->button);
    if (bit == 0 || !(host->buttons_ & bit)) return 0;
    host->buttons_ &= static_cast<uint16_t>(~bit);
    host->Queue({Event::Kind::Buttons, {}, 0, 0, host->buttons_});
    return 0;
  }
  // The canvas shows exactly the picture, so its size in CSS pixels maps to the driver's 640 x 350.
  double width = 0, height = 0;
  emscripten_get_element_css_size(host->options_.canvas_target.c_str(), &width, &height);
  if (width <= 0 || height <= 0) return 0;
  int x = std::clamp(static_cast<int>(mouse->targetX * kFrameWidth / width), 0, kFrameWidth - 1);
  int y = std::clamp(static_cast<int>(mouse->targetY * kFrameHeight / height), 0, kFrameHeight - 1);
  if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
    host->Queue({Event::Kind::Move, {}, x, y});
    return 0;
  }
  uint16_t bit = ButtonBit(mouse->button);
  if (bit == 0) return 0;
  host->buttons_ |= bit;
  host->Queue({Event::Kind::Buttons, {}, x, y, host->buttons_});
  // The middle button would start the browser's scrolling.
  return 1;
}

int WebHost::OnBlur(int /*type*/, const void* /*event*/, void* self) {
  auto* host = static_cast<WebHost*>(self);
  // Buttons released in another window never report their release.
  if (host->buttons_ != 0) {
    host->buttons_ = 0;
    host->Queue({Event::Kind::Buttons, {}, -1, -1, 0});
  }
  return 0;
}

void WebHost::Queue(Event event) {
  bool input = event.kind != Event::Kind::Move;
  events_.push_back(std::move(event));
  // The show is asleep in a wait meanwhile; a keystroke or a button should not wait for the end of
  // its tick. (Nothing to wake when this comes during drawing.)
  if (input) vortelle_page_wake();
}

uint64_t WebHost::WallMicroseconds() const {
  return static_cast<uint64_t>(vortelle_page_now_us()) - start_us_;
}

uint64_t WebHost::EmulatedTarget() const {
  const uint64_t wall = WallMicroseconds();
  const uint64_t since = wall > anchor_wall_us_ ? wall - anchor_wall_us_ : 0;
  return anchor_emulated_us_ + static_cast<uint64_t>(static_cast<double>(since) * rate_);
}

void WebHost::Reanchor(const platform::Machine& machine) {
  anchor_wall_us_ = WallMicroseconds();
  anchor_emulated_us_ = machine.clock().NowMicroseconds();
}

void WebHost::StartAt(uint64_t target_us) {
  log_.Restart(target_us);
  last_picture_us_ = 0;
  // A fresh machine: no button is down, nothing is shown.
  buttons_ = 0;
  pacer_.ModeChanged();
  pacer_.ForcePresent();
}

bool WebHost::HoldAtLastMoment() {
  // A run that set out to hold and still ended unseen is over (it cannot, as replays repeat).
  if (!log_.Replaying() || std::exchange(holding_, false)) return false;
  holding_ = true;
  // The show's last picture, before its end cleared the screen for the text mode; the last
  // moment of all for a show that never showed one.
  StartAt(last_picture_us_ > 0 ? last_picture_us_ : log_.LastCallUs());
  vortelle_page_pause();
  return true;
}

bool WebHost::BeginCall(platform::Machine& machine) {
  const bool was_replaying = log_.Replaying();
  const bool woke = log_.BeginCall(machine);
  if (log_.Replaying()) {
    if (machine.Mode() == platform::DisplayMode::Graphics640x350) {
      last_picture_us_ = machine.clock().NowMicroseconds();
    }
    return woke;
  }
  if (was_replaying) {
    holding_ = false;
    // The moment is reached (the first call of a run without a seek reaches moment 0): the
    // screen is shown at once, and from here the show plays in real time.
    buttons_ = machine.mouse().HostButtons();
    events_.clear();
    Reanchor(machine);
    pacer_.ModeChanged();
    PresentNow(machine);
    vortelle_page_arrived(static_cast<double>(machine.clock().NowMicroseconds()));
    ReportPosition(machine, true);
  }
  return woke;
}

void WebHost::KeepAliveWhileReplaying(platform::Machine& machine) {
  if (WallMicroseconds() - last_yield_us_ < kReplayYieldUs) return;
  Sleep(0);
  TakePageRequests(machine);
}

bool WebHost::KeepResponsive(platform::Machine& machine) {
  const bool input = PumpEvents(machine);
  HoldWhilePaused(machine);
  PresentIfDue(machine, WallMicroseconds());
  return input;
}

void WebHost::Idle(platform::Machine& machine, platform::WaitKind /*kind*/) {
  platform::Clock& clock = machine.clock();
  bool woke = BeginCall(machine);
  if (log_.Replaying()) {
    KeepAliveWhileReplaying(machine);
    FinishIdle(clock, woke);
    return;
  }
  // Kept input of an earlier run woke the show here before, without a wait.
  if (woke) {
    KeepResponsive(machine);
    FinishIdle(clock, woke);
    return;
  }
  // The clock moves as on the virtual clock, so that the logged input replays to the same
  // screen; only the waiting is real.
  const uint64_t next_tick = platform::Clock::MicrosecondsAtTick(clock.Ticks() + 1);
  woke = WaitUntil(machine, next_tick, /*stop_on_input=*/true);
  FinishIdle(clock, woke);
}

void WebHost::DrawingProgress(platform::Machine& machine) {
  BeginCall(machine);
  if (log_.Replaying()) {
    KeepAliveWhileReplaying(machine);
    return;
  }
  platform::Clock& clock = machine.clock();
  const uint64_t target = EmulatedTarget();
  // A jump of the clock is the wall clock's doing, not the show's: it is logged like input, so
  // that a replay jumps at the same call. A run that repeats an earlier one jumps as the log says.
  if (!log_.Repeating()) {
    if (std::optional<uint64_t> jump = CatchUpJump(clock, target)) {
      stats_.dropped_us += *jump - clock.NowMicroseconds();
      log_.Hand(machine, InputEvent::Clock(*jump));
    }
  }
  if (std::optional<uint64_t> until = DrawingAhead(clock, target)) {
    WaitUntil(machine, *until, /*stop_on_input=*/false);
    return;
  }
  const uint64_t now = WallMicroseconds();
  if (now - last_pump_us_ >= kDrawingPumpUs) KeepResponsive(machine);
  if (now - last_yield_us_ >= kYieldUs) Sleep(0);
}

void WebHost::ModeChanged(platform::Machine& /*machine*/) { pacer_.ModeChanged(); }

bool WebHost::WaitUntil(platform::Machine& machine, uint64_t until_us, bool stop_on_input) {
  while (true) {
    bool input = PumpEvents(machine);
    HoldWhilePaused(machine);
    uint64_t now = WallMicroseconds();
    PresentIfDue(machine, now);
    ReportPosition(machine, false);
    if (input && stop_on_input) return true;
    // `until_us` is emulated time; the wait until then, and until the next frame, is wall time.
    const uint64_t emulated = EmulatedTarget();
    if (emulated >= until_us) return false;
    uint64_t wait_us = static_cast<uint64_t>(static_cast<double>(until_us - emulated) / rate_);
    if (std::optional<uint64_t> frame_due = pacer_.NextFrameUs(machine)) {
      wait_us = std::min(wait_us, *frame_due > now ? *frame_due - now : 0);
    }
    Sleep(wait_us);
  }
}

void WebHost::HoldWhilePaused(platform::Machine& machine) {
  if (!paused_) return;
  pacer_.ForcePresent();
  PresentIfDue(machine, WallMicroseconds());
  ReportPosition(machine, true);
  while (paused_) {
    vortelle_page_sleep(kPausedWaitMs);
    last_yield_us_ = WallMicroseconds();
    PumpEvents(machine);
  }
  Reanchor(machine);
  pacer_.ForcePresent();
}

void WebHost::Sleep(uint64_t us) {
  // Whole milliseconds, rounded up, at most a second, so that a stop is seen in good time.
  vortelle_page_sleep(static_cast<int>(std::min<uint64_t>((us + 999) / 1000, 1000)));
  last_yield_us_ = WallMicroseconds();
}

void WebHost::TakePageRequests(platform::Machine& machine) {
  if (vortelle_page_stop_wanted()) {
    throw platform::StopRequested{platform::StopRequested::Kind::Quit, "", "closed by the page"};
  }
  if (double seek_us = vortelle_page_take_seek(); seek_us >= 0) {
    StartAt(static_cast<uint64_t>(seek_us));
    throw platform::SeekRequested{log_.TargetUs()};
  }
  paused_ = vortelle_page_paused() != 0;
  const double rate = std::clamp(vortelle_page_rate(), kSlowestRate, kFastestRate);
  if (rate != rate_) {
    // Emulated time already passed keeps its pace; the new speed counts from here.
    if (!log_.Replaying()) Reanchor(machine);
    rate_ = rate;
  }
}

bool WebHost::PumpEvents(platform::Machine& machine) {
  last_pump_us_ = WallMicroseconds();
  TakePageRequests(machine);
  // A held show takes no input: what the viewer does meanwhile is dropped.
  if (paused_) {
    events_.clear();
    return false;
  }
  bool input = false;
  while (!events_.empty()) {
    Event event = std::move(events_.front());
    events_.pop_front();
    // A press stops the pass, so that the show sees the button down even when the release is
    // already queued.
    const bool pressed =
        event.kind == Event::Kind::Buttons && (event.buttons & ~machine.mouse().HostButtons()) != 0;
    input = HandEvent(machine, std::move(event)) || input;
    if (pressed) return true;
  }
  return input;
}

bool WebHost::HandEvent(platform::Machine& machine, Event event) {
  switch (event.kind) {
    case Event::Kind::Keys:
      return log_.Hand(machine, InputEvent::Key(std::move(event.keys)));
    case Event::Kind::Move:
      log_.Hand(machine, InputEvent::Move(event.x, event.y));
      return false;
    case Event::Kind::Buttons:
      if (event.x >= 0) log_.Hand(machine, InputEvent::Move(event.x, event.y));
      if (event.buttons == machine.mouse().HostButtons()) return false;
      return log_.Hand(machine, InputEvent::Buttons(event.buttons));
  }
  return false;
}

void WebHost::PresentIfDue(platform::Machine& machine, uint64_t now_us) {
  if (pacer_.Due(machine, now_us)) PresentNow(machine);
}

void WebHost::PresentNow(platform::Machine& machine) {
  uint64_t start = WallMicroseconds();
  frame_.Present(machine);
  ++stats_.frames;
  pacer_.PictureShown(machine);
  pacer_.FrameShown(machine, start, WallMicroseconds());
}

void WebHost::ReportPosition(const platform::Machine& machine, bool always) {
  const uint64_t now = WallMicroseconds();
  if (!always && now - last_position_us_ < kPositionUs) return;
  last_position_us_ = now;
  vortelle_page_position(static_cast<double>(machine.clock().NowMicroseconds()));
}

}  // namespace vortelle::hosts
