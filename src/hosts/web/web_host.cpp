#include "hosts/web/web_host.hpp"

#include <emscripten/html5.h>

#include <algorithm>
#include <optional>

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

void WebHost::StartClock(const platform::Machine& machine) {
  if (started_) return;
  started_ = true;
  // The module's first moments (the browser compiling it, the canvas set up) are not the show's:
  // the wall clock starts where the show's emulated time stands at its first wait or drawing.
  start_us_ = static_cast<uint64_t>(vortelle_page_now_us()) - machine.clock().NowMicroseconds();
}

void WebHost::Idle(platform::Machine& machine, platform::WaitKind /*kind*/) {
  StartClock(machine);
  platform::Clock& clock = machine.clock();
  clock.AdvanceTo(WallMicroseconds());
  WaitUntil(machine, platform::Clock::MicrosecondsAtTick(clock.Ticks() + 1),
            /*stop_on_input=*/true);
  clock.AdvanceTo(WallMicroseconds());
}

void WebHost::DrawingProgress(platform::Machine& machine) {
  StartClock(machine);
  platform::Clock& clock = machine.clock();
  uint64_t now = WallMicroseconds();
  uint64_t before = clock.NowMicroseconds();
  std::optional<uint64_t> until = PaceDrawing(clock, now);
  stats_.dropped_us += clock.NowMicroseconds() - before;
  if (until) {
    WaitUntil(machine, *until, /*stop_on_input=*/false);
    return;
  }
  if (now - last_pump_us_ >= kDrawingPumpUs) {
    PumpEvents(machine);
    PresentIfDue(machine, now);
  }
  if (now - last_yield_us_ >= kYieldUs) Sleep(0);
}

void WebHost::ModeChanged(platform::Machine& /*machine*/) { pacer_.ModeChanged(); }

void WebHost::WaitUntil(platform::Machine& machine, uint64_t until_us, bool stop_on_input) {
  while (true) {
    bool input = PumpEvents(machine);
    uint64_t now = WallMicroseconds();
    PresentIfDue(machine, now);
    if (input && stop_on_input) return;
    if (now >= until_us) return;
    uint64_t wake = until_us;
    if (std::optional<uint64_t> frame_due = pacer_.NextFrameUs(machine)) {
      wake = std::min(wake, *frame_due);
    }
    Sleep(wake > now ? wake - now : 0);
  }
}

void WebHost::Sleep(uint64_t us) {
  // Whole milliseconds, rounded up, at most a second, so that a stop is seen in good time.
  vortelle_page_sleep(static_cast<int>(std::min<uint64_t>((us + 999) / 1000, 1000)));
  last_yield_us_ = WallMicroseconds();
}

bool WebHost::PumpEvents(platform::Machine& machine) {
  last_pump_us_ = WallMicroseconds();
  if (vortelle_page_stop_wanted()) {
    throw platform::StopRequested{platform::StopRequested::Kind::Quit, "", "closed by the page"};
  }
  bool input = false;
  while (!events_.empty()) {
    Event event = std::move(events_.front());
    events_.pop_front();
    switch (event.kind) {
      case Event::Kind::Keys:
        machine.keyboard().Push(std::move(event.keys));
        input = true;
        break;
      case Event::Kind::Move:
        machine.mouse().HostMove(static_cast<int16_t>(event.x), static_cast<int16_t>(event.y));
        break;
      case Event::Kind::Buttons: {
        if (event.x >= 0) {
          machine.mouse().HostMove(static_cast<int16_t>(event.x), static_cast<int16_t>(event.y));
        }
        uint16_t before = machine.mouse().HostButtons();
        machine.mouse().HostSetButtons(event.buttons);
        // A press stops the pass, so that the show sees the button down even when the release
        // is already queued.
        if (event.buttons & ~before) return true;
        input = input || event.buttons != before;
        break;
      }
    }
  }
  return input;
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

}  // namespace vortelle::hosts
