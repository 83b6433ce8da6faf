#include "hosts/window/window_host.hpp"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <optional>

#include "hosts/drawing_pace.hpp"
#include "hosts/frame.hpp"
#include "hosts/pc_keys.hpp"
#include "hosts/window/key_strings.hpp"

namespace vortelle::hosts {

namespace {

// Showing frames may take at most one part in this many of the time.
constexpr uint64_t kPresentShare = 4;
// While drawing, events are looked at no more often than this.
constexpr uint64_t kDrawingPumpUs = 2'000;

uint64_t SteadyNanoseconds() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

uint16_t ButtonBit(uint8_t sdl_button) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT:
      return platform::kMouseLeft;
    case SDL_BUTTON_RIGHT:
      return platform::kMouseRight;
    case SDL_BUTTON_MIDDLE:
      return platform::kMouseMiddle;
    default:
      return 0;
  }
}

}  // namespace

void WindowHost::SdlDeleter::operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
void WindowHost::SdlDeleter::operator()(SDL_Renderer* renderer) const {
  SDL_DestroyRenderer(renderer);
}
void WindowHost::SdlDeleter::operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }

WindowHost::VideoSubsystem::~VideoSubsystem() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

platform::Result<std::unique_ptr<WindowHost>> WindowHost::Open(const WindowOptions& options) {
  auto unavailable = [](const std::string& why) {
    return platform::Error{"no window can be opened (" + why +
                           "); use --headless to play without a display"};
  };
  // Without a desktop SDL falls back to drivers that draw into memory nobody sees, and a show
  // played there would look like a hang. A person who wants one of those, or the Linux console
  // (KMSDRM), names it in SDL_VIDEODRIVER.
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  bool driver_asked = asked && *asked;
#if defined(__unix__) && !defined(__APPLE__)
  const char* x_display = SDL_getenv("DISPLAY");
  const char* wayland_display = SDL_getenv("WAYLAND_DISPLAY");
  if (!driver_asked && !(x_display && *x_display) && !(wayland_display && *wayland_display)) {
    return unavailable("no X11 or Wayland display: DISPLAY and WAYLAND_DISPLAY are not set");
  }
  // With only an X display named, only X is tried: the Wayland library's own complaints about a
  // missing Wayland session would be noise.
  if (!driver_asked && !(wayland_display && *wayland_display)) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  }
#endif
  // A full-screen show stays up when the viewer switches to another program.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    const char* display = SDL_getenv("DISPLAY");
    std::string why = SDL_GetError();
    if (!driver_asked && display && *display) {
      why = "cannot reach the X display " + std::string(display) + ": " + why;
    }
    // A start that fails part way may leave the subsystems it needs (events) started.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return unavailable(why);
  }
  // From here the host holds the video subsystem: whatever fails, destroying it gives back
  // what was made and quits the subsystem.
  std::unique_ptr<WindowHost> host(new WindowHost(options));
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver_asked && driver &&
      (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0)) {
    return unavailable("no X11 or Wayland display could be reached");
  }

  SDL_Rect usable{0, 0, 1024, 768};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
  int scale = options.scale > 0 ? options.scale
                                : LargestScaleThatFits(options.aspect, {usable.w, usable.h});
  Size size = WindowSizeForScale(options.aspect, scale);
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  host->window_.reset(SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                       SDL_WINDOWPOS_CENTERED, size.w, size.h, flags));
  if (!host->window_) return unavailable(std::string("window: ") + SDL_GetError());
  host->renderer_.reset(SDL_CreateRenderer(host->window_.get(), -1, SDL_RENDERER_ACCELERATED));
  if (!host->renderer_) {
    host->renderer_.reset(SDL_CreateRenderer(host->window_.get(), -1, SDL_RENDERER_SOFTWARE));
  }
  if (!host->renderer_) return unavailable(std::string("renderer: ") + SDL_GetError());
  if (!host->Start()) return unavailable(std::string("texture: ") + SDL_GetError());
  return host;
}

WindowHost::WindowHost(const WindowOptions& options)
    : aspect_(options.aspect), fullscreen_(options.fullscreen) {}

WindowHost::~WindowHost() = default;

bool WindowHost::Start() {
  start_ns_ = SteadyNanoseconds();
  SDL_Renderer* renderer = renderer_.get();
  picture_.reset(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                   kFrameWidth, kFrameHeight));
  if (!picture_) return false;
  SDL_SetTextureScaleMode(picture_.get(), SDL_ScaleModeNearest);
  pointer_.reset(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                   kPointerWidth, kPointerHeight));
  if (!pointer_) return false;
  SDL_UpdateTexture(pointer_.get(), nullptr, PointerArgb().data(), kPointerWidth * 4);
  SDL_SetTextureBlendMode(pointer_.get(), SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(pointer_.get(), SDL_ScaleModeNearest);
  SDL_DisplayMode mode{};
  if (SDL_GetWindowDisplayMode(window_.get(), &mode) == 0 && mode.refresh_rate > 0) {
    frame_interval_us_ = 1'000'000 / static_cast<uint64_t>(std::clamp(mode.refresh_rate, 24, 240));
  }
  SDL_StartTextInput();
  UpdateSystemCursor(false);
  // A black window until the show draws.
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_RenderPresent(renderer);
  return true;
}

uint64_t WindowHost::WallMicroseconds() const { return (SteadyNanoseconds() - start_ns_) / 1000; }

void WindowHost::Idle(platform::Machine& machine, platform::WaitKind /*kind*/) {
  platform::Clock& clock = machine.clock();
  clock.AdvanceTo(WallMicroseconds());
  WaitUntil(machine, platform::Clock::MicrosecondsAtTick(clock.Ticks() + 1),
            /*stop_on_input=*/true);
  clock.AdvanceTo(WallMicroseconds());
}

void WindowHost::DrawingProgress(platform::Machine& machine) {
  uint64_t now = WallMicroseconds();
  if (std::optional<uint64_t> until = PaceDrawing(machine.clock(), now)) {
    WaitUntil(machine, *until, /*stop_on_input=*/false);
    return;
  }
  if (now - last_pump_us_ >= kDrawingPumpUs) {
    PumpEvents(machine);
    PresentIfDue(machine, now);
  }
}

void WindowHost::ModeChanged(platform::Machine& /*machine*/) { mode_changed_ = true; }

void WindowHost::WaitUntil(platform::Machine& machine, uint64_t until_us, bool stop_on_input) {
  while (true) {
    bool input = PumpEvents(machine);
    WarpPointerIfMoved(machine);
    uint64_t now = WallMicroseconds();
    PresentIfDue(machine, now);
    if (input && stop_on_input) return;
    if (now >= until_us) return;
    uint64_t wake = until_us;
    if (FrameWanted(machine)) wake = std::min(wake, last_present_us_ + FrameIntervalUs());
    // Whole milliseconds, rounded up, and at least one, so the loop never spins.
    uint64_t wait_ms = wake > now ? (wake - now + 999) / 1000 : 1;
    SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min<uint64_t>(wait_ms, 1000)));
  }
}

bool WindowHost::PumpEvents(platform::Machine& machine) {
  last_pump_us_ = WallMicroseconds();
  bool input = false;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (HandleEvent(machine, event)) {
      input = true;
      if (event.type == SDL_MOUSEBUTTONDOWN) break;
    }
  }
  return input;
}

bool WindowHost::HandleEvent(platform::Machine& machine, const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      // SIGINT (Ctrl+C in the terminal), which SDL turns into this event.
      throw platform::StopRequested{platform::StopRequested::Kind::Quit, "", "interrupted"};
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          throw platform::StopRequested{platform::StopRequested::Kind::Quit, "", "window closed"};
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
          present_needed_ = true;
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // Buttons released outside the window never report their release.
          if (buttons_ != 0) {
            buttons_ = 0;
            machine.mouse().HostSetButtons(0);
            return true;
          }
          break;
        default:
          break;
      }
      return false;
    case SDL_KEYDOWN: {
      SDL_Keycode key = event.key.keysym.sym;
      Uint16 modifiers = event.key.keysym.mod;
      if (IsFullscreenToggle(key, modifiers)) {
        if (!event.key.repeat) ToggleFullscreen();
        return false;
      }
      std::string keys = KeyStringForKey(key, modifiers);
      if (keys.empty()) return false;
      machine.keyboard().Push(std::move(keys));
      return true;
    }
    case SDL_TEXTINPUT: {
      std::string keys = KeyStringForText(event.text.text);
      for (char c : keys) machine.keyboard().Push(std::string(1, c));
      return !keys.empty();
    }
    case SDL_MOUSEMOTION: {
      DriverPoint p = DriverPointFromWindow(PictureRect(), event.motion.x, event.motion.y);
      machine.mouse().HostMove(static_cast<int16_t>(p.x), static_cast<int16_t>(p.y));
      return false;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      uint16_t bit = ButtonBit(event.button.button);
      if (bit == 0) return false;
      DriverPoint p = DriverPointFromWindow(PictureRect(), event.button.x, event.button.y);
      machine.mouse().HostMove(static_cast<int16_t>(p.x), static_cast<int16_t>(p.y));
      if (event.type == SDL_MOUSEBUTTONDOWN) {
        buttons_ |= bit;
      } else {
        buttons_ &= static_cast<uint16_t>(~bit);
      }
      machine.mouse().HostSetButtons(buttons_);
      return true;
    }
    default:
      return false;
  }
}

void WindowHost::ToggleFullscreen() {
  fullscreen_ = !fullscreen_;
  SDL_SetWindowFullscreen(window_.get(), fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  present_needed_ = true;
  system_cursor_shown_ = -1;
  UpdateSystemCursor(seen_pointer_.visible);
}

void WindowHost::WarpPointerIfMoved(platform::Machine& machine) {
  const platform::Mouse& mouse = machine.mouse();
  if (mouse.PositionSets() == seen_position_sets_) return;
  seen_position_sets_ = mouse.PositionSets();
  // Taking the desktop's pointer away from another program would be rude; the driver's position
  // is set either way, and the next movement in the window takes over from it.
  if (!(SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_INPUT_FOCUS)) return;
  platform::Mouse::State state = mouse.GetState();
  int window_w = 0, window_h = 0, output_w = 0, output_h = 0;
  SDL_GetWindowSize(window_.get(), &window_w, &window_h);
  SDL_GetRendererOutputSize(renderer_.get(), &output_w, &output_h);
  DriverPoint p = WindowPointFromDriver(PictureRect(), state.x, state.y);
  if (output_w > 0 && output_h > 0) {
    SDL_WarpMouseInWindow(window_.get(), p.x * window_w / output_w, p.y * window_h / output_h);
  }
}

void WindowHost::UpdateSystemCursor(bool emulated_pointer_shown) {
  // The emulated pointer replaces the desktop's; a full-screen show hides the desktop's always.
  int shown = (emulated_pointer_shown || fullscreen_) ? 0 : 1;
  if (shown == system_cursor_shown_) return;
  system_cursor_shown_ = shown;
  SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

WindowHost::PointerSeen WindowHost::PointerNow(const platform::Machine& machine) const {
  const platform::Mouse& mouse = machine.mouse();
  if (!mouse.PointerVisible() || machine.Mode() != platform::DisplayMode::Graphics640x350) {
    return {};
  }
  platform::Mouse::State state = mouse.GetState();
  return {true, state.x, state.y};
}

bool WindowHost::FrameWanted(const platform::Machine& machine) const {
  if (present_needed_ || mode_changed_ || machine.Mode() != seen_mode_) return true;
  bool graphics = machine.Mode() == platform::DisplayMode::Graphics640x350;
  if (graphics ? machine.video().FrontPageWrites() != seen_front_writes_
               : machine.console().Changes() != seen_console_changes_) {
    return true;
  }
  return PointerNow(machine) != seen_pointer_;
}

uint64_t WindowHost::FrameIntervalUs() const {
  // Where showing a frame is slow (a large window drawn without a graphics card), frames come
  // less often, so that drawing keeps most of the time and the show keeps its pace.
  return std::max(frame_interval_us_, kPresentShare * present_cost_us_);
}

void WindowHost::PresentIfDue(platform::Machine& machine, uint64_t now_us) {
  if (now_us < last_present_us_ + FrameIntervalUs()) return;
  if (!FrameWanted(machine)) return;
  PresentNow(machine);
}

void WindowHost::PresentNow(platform::Machine& machine) {
  uint64_t start = WallMicroseconds();
  Present(machine);
  last_present_us_ = WallMicroseconds();
  // The first frames pay for setting up the renderer; after that the cost is smoothed, so that
  // one slow frame does not hold back the next ones for long.
  uint64_t cost = last_present_us_ - start;
  if (++presents_ > 2) present_cost_us_ = (3 * present_cost_us_ + cost) / 4;
}

void WindowHost::Upload(const platform::Machine& machine) {
  bool graphics = machine.Mode() == platform::DisplayMode::Graphics640x350;
  // Drawn into a buffer of the host's own and copied up whole. (Drawn straight into the locked
  // texture, the lock's out-parameters, inlined into the frame loop, make g++ 12 at -O3 warn of
  // dangling pointers.)
  frame_.resize(static_cast<size_t>(kFrameWidth) * kFrameHeight);
  if (graphics) {
    RenderPage(machine.video(), platform::kFrontPage, frame_.data(), kFrameWidth);
  } else {
    RenderConsole(machine.console(), frame_.data(), kFrameWidth);
  }
  if (SDL_UpdateTexture(picture_.get(), nullptr, frame_.data(), kFrameWidth * 4) != 0) return;
  seen_front_writes_ = machine.video().FrontPageWrites();
  seen_console_changes_ = machine.console().Changes();
  seen_mode_ = machine.Mode();
  mode_changed_ = false;
  scaled_stale_ = true;
}

Rect WindowHost::PictureRect() const {
  int output_w = 0, output_h = 0;
  SDL_GetRendererOutputSize(renderer_.get(), &output_w, &output_h);
  return FitPicture(aspect_, {output_w, output_h});
}

void WindowHost::Present(platform::Machine& machine) {
  bool graphics = machine.Mode() == platform::DisplayMode::Graphics640x350;
  if (mode_changed_ || machine.Mode() != seen_mode_ ||
      (graphics ? machine.video().FrontPageWrites() != seen_front_writes_
                : machine.console().Changes() != seen_console_changes_)) {
    Upload(machine);
  }
  present_needed_ = false;
  seen_pointer_ = PointerNow(machine);
  UpdateSystemCursor(seen_pointer_.visible);

  SDL_SetRenderTarget(renderer_.get(), nullptr);
  SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
  SDL_RenderClear(renderer_.get());
  Rect pic = PictureRect();
  SDL_Rect dest{pic.x, pic.y, pic.w, pic.h};
  if (pic.w % kFrameWidth == 0 && pic.h % kFrameHeight == 0) {
    // Whole multiples: every pixel becomes a block of pixels, exactly.
    SDL_RenderCopy(renderer_.get(), picture_.get(), nullptr, &dest);
  } else {
    // Any other size: enlarge by whole multiples first, then smooth down to the window, so that
    // pixel edges stay sharp and every row keeps the same height.
    Size want{kFrameWidth * ((pic.w + kFrameWidth - 1) / kFrameWidth),
              kFrameHeight * ((pic.h + kFrameHeight - 1) / kFrameHeight)};
    if (!scaled_ || want.w != scaled_size_.w || want.h != scaled_size_.h) {
      // The old one goes first, so that two large textures are never held at once.
      scaled_.reset();
      scaled_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888,
                                      SDL_TEXTUREACCESS_TARGET, want.w, want.h));
      scaled_size_ = want;
      scaled_stale_ = true;
      if (scaled_) SDL_SetTextureScaleMode(scaled_.get(), SDL_ScaleModeLinear);
    }
    if (scaled_ && scaled_stale_ && SDL_SetRenderTarget(renderer_.get(), scaled_.get()) == 0) {
      SDL_RenderCopy(renderer_.get(), picture_.get(), nullptr, nullptr);
      SDL_SetRenderTarget(renderer_.get(), nullptr);
      scaled_stale_ = false;
    }
    SDL_RenderCopy(renderer_.get(), scaled_ ? scaled_.get() : picture_.get(), nullptr, &dest);
  }
  if (seen_pointer_.visible) {
    SDL_Rect clip = dest;
    SDL_RenderSetClipRect(renderer_.get(), &clip);
    SDL_Rect at{pic.x + seen_pointer_.x * pic.w / kFrameWidth,
                pic.y + seen_pointer_.y * pic.h / kFrameHeight,
                std::max(1, kPointerWidth * pic.w / kFrameWidth),
                std::max(1, kPointerHeight * pic.h / kFrameHeight)};
    SDL_RenderCopy(renderer_.get(), pointer_.get(), nullptr, &at);
    SDL_RenderSetClipRect(renderer_.get(), nullptr);
  }
  SDL_RenderPresent(renderer_.get());
}

}  // namespace vortelle::hosts
