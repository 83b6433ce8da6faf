#include "hosts/window/window_host.hpp"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <system_error>
#include <utility>

#include "hosts/drawing_pace.hpp"
#include "hosts/frame.hpp"
#include "hosts/pc_keys.hpp"
#include "hosts/screenshot.hpp"
#include "hosts/window/file_watch.hpp"
#include "hosts/window/key_strings.hpp"

namespace vortelle::hosts {

namespace {

// While drawing, events are looked at no more often than this.
constexpr uint64_t kDrawingPumpUs = 2'000;
// While a seek replays the show, the window answers to its events this often.
constexpr uint64_t kReplayPumpUs = 50'000;
// A seek with Ctrl+Left or Ctrl+Right goes this far.
constexpr int64_t kSeekStepUs = 5'000'000;
// The timeline shows this long after the last mouse movement or key.
constexpr uint64_t kTimelineShownUs = 2'000'000;
// Ctrl+PgUp this soon after a chapter began goes to the chapter before it.
constexpr uint64_t kChapterGraceUs = 2'000'000;
// Ctrl+[ and Ctrl+] halve and double the speed within these.
constexpr double kSlowestRate = 0.25;
constexpr double kFastestRate = 8.0;
// While paused, the window still answers to its events this often.
constexpr int kPausedWaitMs = 100;
// The window can be made no smaller than this share of its size at scale 1.
constexpr int kMinimumSizeDivisor = 4;
// Ctrl+S numbers its screenshots up to this.
constexpr int kMostScreenshots = 9999;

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

// Two white bars on a black square in the picture's top-right corner, drawn over the frame in
// the window only: the show's screen stays as it is.
void DrawPauseMark(SDL_Renderer* renderer, const Rect& picture) {
  const int unit = std::max(2, picture.h / 48);
  SDL_Rect back{picture.x + picture.w - 7 * unit, picture.y + 2 * unit, 5 * unit, 5 * unit};
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderFillRect(renderer, &back);
  SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
  SDL_Rect left{back.x + unit, back.y + unit, unit, 3 * unit};
  SDL_Rect right{back.x + 3 * unit, back.y + unit, unit, 3 * unit};
  SDL_RenderFillRect(renderer, &left);
  SDL_RenderFillRect(renderer, &right);
}

}  // namespace

std::string WindowLibraryVersion() {
  SDL_version linked{};
  SDL_GetVersion(&linked);
  return "SDL " + std::to_string(linked.major) + "." + std::to_string(linked.minor) + "." +
         std::to_string(linked.patch);
}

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
  // A window larger than the desktop would open partly off the screen.
  const int fits = LargestScaleThatFits(options.aspect, {usable.w, usable.h});
  int scale = options.scale > 0 ? std::min(options.scale, fits) : fits;
  if (options.scale > fits && options.notes) {
    *options.notes << "vortelle: --scale " << options.scale << " does not fit the desktop ("
                   << usable.w << " x " << usable.h << "); the window starts at scale " << scale
                   << '\n';
  }
  Size size = options.scale > 0 ? WindowSizeForScale(options.aspect, scale)
                                : LargestSizeThatFits(options.aspect, {usable.w, usable.h});
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  host->window_.reset(SDL_CreateWindow("Vortelle", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       size.w, size.h, flags));
  if (!host->window_) return unavailable(std::string("window: ") + SDL_GetError());
  Size smallest = WindowSizeForScale(options.aspect, 1);
  SDL_SetWindowMinimumSize(host->window_.get(), smallest.w / kMinimumSizeDivisor,
                           smallest.h / kMinimumSizeDivisor);
  host->UpdateTitle();
  host->renderer_.reset(SDL_CreateRenderer(host->window_.get(), -1, SDL_RENDERER_ACCELERATED));
  if (!host->renderer_) {
    host->renderer_.reset(SDL_CreateRenderer(host->window_.get(), -1, SDL_RENDERER_SOFTWARE));
  }
  if (!host->renderer_) return unavailable(std::string("renderer: ") + SDL_GetError());
  if (!host->Start()) return unavailable(std::string("texture: ") + SDL_GetError());
  if (options.reload_show) {
    host->files_changed_event_ = SDL_RegisterEvents(1);
    platform::Result<std::unique_ptr<FileWatch>> watch =
        FileWatch::Start(options.watch_files, host->files_changed_event_);
    if (!watch) return watch.error();
    host->file_watch_ = std::move(*watch);
    host->reload_show_ = options.reload_show;
  }
  if (options.start_at_us > 0) host->StartAt(options.start_at_us);
  return host;
}

WindowHost::WindowHost(const WindowOptions& options)
    : aspect_(options.aspect),
      fullscreen_(options.fullscreen),
      show_name_(options.show_name),
      screenshot_directory_(options.screenshot_directory),
      chapters_us_(options.chapters_us),
      length_us_(options.length_us) {}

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
  if (SDL_GetWindowDisplayMode(window_.get(), &mode) == 0) pacer_.SetRefreshRate(mode.refresh_rate);
  SDL_StartTextInput();
  UpdateSystemCursor(false);
  // A black window until the show draws.
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_RenderPresent(renderer);
  return true;
}

uint64_t WindowHost::WallMicroseconds() const { return (SteadyNanoseconds() - start_ns_) / 1000; }

uint64_t WindowHost::EmulatedTarget() const {
  const uint64_t wall = WallMicroseconds();
  const uint64_t since = wall > anchor_wall_us_ ? wall - anchor_wall_us_ : 0;
  return anchor_emulated_us_ + static_cast<uint64_t>(static_cast<double>(since) * rate_);
}

void WindowHost::Reanchor(const platform::Machine& machine) {
  anchor_wall_us_ = WallMicroseconds();
  anchor_emulated_us_ = machine.clock().NowMicroseconds();
}

void WindowHost::StartAt(uint64_t target_us) {
  log_.Restart(target_us);
  pause_on_arrival_ = false;
  last_picture_us_ = 0;
  // A fresh machine: its pointer has never been placed, no button is down, nothing is shown.
  seen_position_sets_ = 0;
  buttons_ = 0;
  pacer_.ModeChanged();
  pacer_.ForcePresent();
}

void WindowHost::Seek(int64_t target_us) {
  StartAt(target_us > 0 ? static_cast<uint64_t>(target_us) : 0);
  throw platform::SeekRequested{log_.TargetUs()};
}

void WindowHost::Reload(platform::Machine& machine) {
  ShowReload reload = reload_show_(machine.clock().NowMicroseconds());
  chapters_us_ = std::move(reload.chapters_us);
  length_us_ = reload.length_us;
  if (platform::Result<void> watching = file_watch_->Watch(reload.files); !watching) {
    machine.err() << "vortelle: " << watching.error().message << '\n';
  }
  // The viewer's input from the moment on was given to the show as it was.
  log_.DropFrom(reload.target_us);
  StartAt(reload.target_us);
  throw platform::SeekRequested{log_.TargetUs()};
}

bool WindowHost::BeginCall(platform::Machine& machine) {
  const bool was_replaying = log_.Replaying();
  const bool woke = log_.BeginCall(machine);
  if (log_.Replaying()) {
    if (machine.Mode() == platform::DisplayMode::Graphics640x350) {
      last_picture_us_ = machine.clock().NowMicroseconds();
    }
    return woke;
  }
  // Kept input of an earlier run may have changed the buttons.
  buttons_ = machine.mouse().HostButtons();
  if (was_replaying) {
    // The seek has reached its moment: from here the show plays in real time.
    Reanchor(machine);
    pacer_.ModeChanged();
    pacer_.ForcePresent();
    if (std::exchange(pause_on_arrival_, false)) {
      paused_ = true;
      UpdateTitle();
    }
  }
  return woke;
}

bool WindowHost::HoldAtLastMoment() {
  if (!log_.Replaying() || pause_on_arrival_) return false;
  // The show's last picture, before its end cleared the screen for the text mode; the last
  // moment of all for a show that never showed one.
  StartAt(last_picture_us_ > 0 ? last_picture_us_ : log_.LastCallUs());
  pause_on_arrival_ = true;
  return true;
}

void WindowHost::KeepAliveWhileReplaying(platform::Machine& machine) {
  if (WallMicroseconds() - last_pump_us_ >= kReplayPumpUs) PumpEvents(machine);
}

void WindowHost::Idle(platform::Machine& machine, platform::WaitKind kind) {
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
  // The clock moves as on the virtual clock (to the next tick, or not at all when input woke
  // the show), so that the logged input replays to the same screen; only the waiting is real.
  const uint64_t next_tick = platform::Clock::MicrosecondsAtTick(clock.Ticks() + 1);
  if (fast_forward_ && kind == platform::WaitKind::Time) {
    woke = KeepResponsive(machine) || woke;
    if (fast_forward_) {
      FinishIdle(clock, woke);
      return;
    }
  }
  // A wait for the viewer is a wait in real time, fast forward or not.
  if (fast_forward_) Reanchor(machine);
  woke = WaitUntil(machine, next_tick, /*stop_on_input=*/true) || woke;
  FinishIdle(clock, woke);
}

bool WindowHost::KeepResponsive(platform::Machine& machine) {
  const bool input = PumpEvents(machine);
  HoldWhilePaused(machine);
  PresentIfDue(machine, WallMicroseconds());
  return input;
}

void WindowHost::DrawingProgress(platform::Machine& machine) {
  BeginCall(machine);
  if (log_.Replaying()) {
    KeepAliveWhileReplaying(machine);
    return;
  }
  if (fast_forward_) {
    if (WallMicroseconds() - last_pump_us_ >= kDrawingPumpUs) KeepResponsive(machine);
    return;
  }
  const uint64_t wall = EmulatedTarget();
  // A jump of the clock is the wall clock's doing, not the show's: it is logged like input, so
  // that a replay jumps at the same call. A run that repeats an earlier one jumps as the log says.
  if (!log_.Repeating()) {
    if (std::optional<uint64_t> jump = CatchUpJump(machine.clock(), wall)) {
      log_.Hand(machine, InputEvent::Clock(*jump));
    }
  }
  if (std::optional<uint64_t> until = DrawingAhead(machine.clock(), wall)) {
    WaitUntil(machine, *until, /*stop_on_input=*/false);
    return;
  }
  if (WallMicroseconds() - last_pump_us_ >= kDrawingPumpUs) KeepResponsive(machine);
}

void WindowHost::ModeChanged(platform::Machine& /*machine*/) { pacer_.ModeChanged(); }

bool WindowHost::WaitUntil(platform::Machine& machine, uint64_t until_us, bool stop_on_input) {
  while (true) {
    bool input = PumpEvents(machine);
    HoldWhilePaused(machine);
    WarpPointerIfMoved(machine);
    uint64_t now = WallMicroseconds();
    PresentIfDue(machine, now);
    if (input && stop_on_input) return true;
    if (fast_forward_) return false;
    // `until_us` is emulated time; the wait until then, and until the next frame, is wall time.
    uint64_t emulated = EmulatedTarget();
    if (emulated >= until_us) return false;
    uint64_t wait_us = static_cast<uint64_t>(static_cast<double>(until_us - emulated) / rate_);
    if (std::optional<uint64_t> frame_due = pacer_.NextFrameUs(machine)) {
      wait_us = std::min(wait_us, *frame_due > now ? *frame_due - now : 0);
    }
    // Whole milliseconds, rounded up, and at least one, so the loop never spins.
    uint64_t wait_ms = wait_us > 0 ? (wait_us + 999) / 1000 : 1;
    SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min<uint64_t>(wait_ms, 1000)));
  }
}

void WindowHost::HoldWhilePaused(platform::Machine& machine) {
  if (!paused_) return;
  pacer_.ForcePresent();
  while (paused_) {
    PresentIfDue(machine, WallMicroseconds());
    SDL_WaitEventTimeout(nullptr, kPausedWaitMs);
    PumpEvents(machine);
  }
  Reanchor(machine);
  pacer_.ForcePresent();
}

bool WindowHost::HandlePlayerKey(platform::Machine& machine, const SDL_Event& event) {
  const SDL_Keycode key = event.key.keysym.sym;
  const bool ctrl = (event.key.keysym.mod & KMOD_CTRL) != 0;
  if (event.type == SDL_KEYUP) {
    // Fast forward lasts while both keys are held.
    if (fast_forward_ && (key == SDLK_f || key == SDLK_LCTRL || key == SDLK_RCTRL)) {
      SetFastForward(machine, false);
    }
    return false;
  }
  if (ctrl && key == SDLK_q) {
    throw platform::StopRequested{platform::StopRequested::Kind::Quit, "", "quit with Ctrl+Q"};
  }
  if (key == SDLK_PAUSE || (ctrl && key == SDLK_p)) {
    if (!event.key.repeat) {
      paused_ = !paused_;
      pacer_.ForcePresent();
      UpdateTitle();
    }
    return true;
  }
  if (ctrl && key == SDLK_f) {
    SetFastForward(machine, true);
    return true;
  }
  if (ctrl && key == SDLK_s) {
    if (!event.key.repeat) SaveScreenshot(machine);
    return true;
  }
  return ctrl && HandleSeekKey(machine, event);
}

bool WindowHost::HandleSeekKey(platform::Machine& machine, const SDL_Event& event) {
  const int64_t now = static_cast<int64_t>(machine.clock().NowMicroseconds());
  const uint32_t tick = machine.clock().Ticks();
  switch (event.key.keysym.sym) {
    case SDLK_LEFT:
      Seek(now - kSeekStepUs);
    case SDLK_RIGHT:
      Seek(now + kSeekStepUs);
    case SDLK_HOME:
      Seek(0);
    case SDLK_PAGEUP:
      Seek(PreviousChapter(machine.clock().NowMicroseconds()));
    case SDLK_PAGEDOWN:
      if (int64_t next = NextChapter(machine.clock().NowMicroseconds()); next >= 0) Seek(next);
      return true;
    case SDLK_COMMA:
      // One tick back or forward, while paused: the start of the tick before or after.
      if (!paused_ || tick == 0) return true;
      Seek(static_cast<int64_t>(platform::Clock::MicrosecondsAtTick(tick - 1)));
    case SDLK_PERIOD:
      if (!paused_) return true;
      Seek(static_cast<int64_t>(platform::Clock::MicrosecondsAtTick(tick + 1)));
    case SDLK_LEFTBRACKET:
      SetRate(machine, rate_ / 2);
      return true;
    case SDLK_RIGHTBRACKET:
      SetRate(machine, rate_ * 2);
      return true;
    default:
      return false;
  }
}

int64_t WindowHost::PreviousChapter(uint64_t now_us) const {
  // Just after a chapter began, the key goes to the one before it, as a player's "previous"
  // does; later, back to the start of the chapter on screen.
  int64_t previous = 0;
  for (uint64_t at : chapters_us_) {
    if (at + kChapterGraceUs > now_us) break;
    previous = static_cast<int64_t>(at);
  }
  return previous;
}

int64_t WindowHost::NextChapter(uint64_t now_us) const {
  auto next = std::upper_bound(chapters_us_.begin(), chapters_us_.end(), now_us);
  return next == chapters_us_.end() ? -1 : static_cast<int64_t>(*next);
}

void WindowHost::SetRate(platform::Machine& machine, double rate) {
  rate = std::clamp(rate, kSlowestRate, kFastestRate);
  if (rate == rate_) return;
  Reanchor(machine);
  rate_ = rate;
  UpdateTitle();
}

void WindowHost::SetFastForward(platform::Machine& machine, bool on) {
  if (fast_forward_ == on) return;
  fast_forward_ = on;
  // The emulated clock ran ahead of the wall clock; from here it keeps pace again.
  if (!on) Reanchor(machine);
  UpdateTitle();
}

void WindowHost::SaveScreenshot(platform::Machine& machine) {
  if (machine.Mode() != platform::DisplayMode::Graphics640x350) {
    machine.out() << "vortelle: no screenshot: the screen shows text, not a picture\n";
    return;
  }
  std::string stem = show_name_.empty() ? "vortelle" : show_name_;
  if (size_t dot = stem.rfind('.'); dot != std::string::npos && dot > 0) stem.resize(dot);
  std::error_code ec;
  for (int number = 1; number <= kMostScreenshots; ++number) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "-%03d.png", number);
    std::filesystem::path file = screenshot_directory_ / (stem + suffix);
    if (std::filesystem::exists(std::filesystem::symlink_status(file, ec))) continue;
    platform::Result<void> written = WritePagePng(machine.video(), platform::kFrontPage, file);
    if (written) {
      // Said at once: the terminal may be a pipe, and the show may run on for long.
      machine.out() << "vortelle: screenshot saved as " << file.string() << std::endl;
    } else {
      machine.err() << "vortelle: screenshot: " << written.error().message << '\n';
    }
    return;
  }
  machine.err() << "vortelle: no screenshot: " << kMostScreenshots << " are there already\n";
}

void WindowHost::UpdateTitle() {
  std::string title = "Vortelle";
  if (!show_name_.empty()) title += " - " + show_name_;
  if (paused_) {
    title += " (paused)";
  } else if (fast_forward_) {
    title += " (fast forward)";
  }
  if (rate_ != 1.0) {
    char speed[32];
    std::snprintf(speed, sizeof speed, " (%gx)", rate_);
    title += speed;
  }
  SDL_SetWindowTitle(window_.get(), title.c_str());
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
  if (files_changed_event_ != 0 && event.type == files_changed_event_) Reload(machine);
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
          pacer_.ForcePresent();
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // Nor do keys: fast forward ends with the focus.
          SetFastForward(machine, false);
          // Buttons released outside the window never report their release.
          if (buttons_ != 0) {
            buttons_ = 0;
            return log_.Hand(machine, InputEvent::Buttons(0));
          }
          break;
        default:
          break;
      }
      return false;
    case SDL_KEYUP:
      HandlePlayerKey(machine, event);
      return false;
    case SDL_KEYDOWN: {
      ShowTimeline();
      if (HandlePlayerKey(machine, event)) return false;
      // A paused show takes no input: it would all arrive at once on resuming.
      if (paused_) return false;
      SDL_Keycode key = event.key.keysym.sym;
      Uint16 modifiers = event.key.keysym.mod;
      if (IsFullscreenToggle(key, modifiers)) {
        if (!event.key.repeat) ToggleFullscreen();
        return false;
      }
      std::string keys = KeyStringForKey(key, modifiers);
      if (keys.empty()) return false;
      return log_.Hand(machine, InputEvent::Key(std::move(keys)));
    }
    case SDL_TEXTINPUT: {
      if (paused_) return false;
      bool woke = false;
      for (char c : KeyStringForText(event.text.text)) {
        woke = log_.Hand(machine, InputEvent::Key(std::string(1, c))) || woke;
      }
      return woke;
    }
    case SDL_MOUSEMOTION: {
      ShowTimeline();
      DriverPoint p = DriverPointFromWindow(PictureRect(), event.motion.x, event.motion.y);
      log_.Hand(machine, InputEvent::Move(p.x, p.y));
      return false;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (event.type == SDL_MOUSEBUTTONUP && event.button.button == timeline_button_) {
        timeline_button_ = 0;
        return false;
      }
      if (ClickTimeline(machine, event)) return false;
      uint16_t bit = ButtonBit(event.button.button);
      if (bit == 0 || (paused_ && event.type == SDL_MOUSEBUTTONDOWN)) return false;
      DriverPoint p = DriverPointFromWindow(PictureRect(), event.button.x, event.button.y);
      log_.Hand(machine, InputEvent::Move(p.x, p.y));
      if (event.type == SDL_MOUSEBUTTONDOWN) {
        buttons_ |= bit;
      } else {
        buttons_ &= static_cast<uint16_t>(~bit);
      }
      return log_.Hand(machine, InputEvent::Buttons(buttons_));
    }
    default:
      return false;
  }
}

void WindowHost::ToggleFullscreen() {
  fullscreen_ = !fullscreen_;
  SDL_SetWindowFullscreen(window_.get(), fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  pacer_.ForcePresent();
  system_cursor_shown_ = -1;
  UpdateSystemCursor(pacer_.ShownPointer().visible);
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

void WindowHost::PresentIfDue(platform::Machine& machine, uint64_t now_us) {
  if (TimelinePosition(machine, now_us) != timeline_drawn_x_) pacer_.ForcePresent();
  if (pacer_.Due(machine, now_us)) PresentNow(machine);
}

void WindowHost::ShowTimeline() {
  if (length_us_ > 0) timeline_until_us_ = WallMicroseconds() + kTimelineShownUs;
}

uint64_t WindowHost::TimelineLength(const platform::Machine& machine) const {
  return std::max(length_us_, machine.clock().NowMicroseconds());
}

int WindowHost::TimelinePosition(const platform::Machine& machine, uint64_t now_us) const {
  if (now_us >= timeline_until_us_) return -1;
  return TimelineX(PlaceTimeline(OutputSize()).bar, machine.clock().NowMicroseconds(),
                   TimelineLength(machine));
}

bool WindowHost::ClickTimeline(platform::Machine& machine, const SDL_Event& event) {
  if (event.type != SDL_MOUSEBUTTONDOWN || event.button.button != SDL_BUTTON_LEFT ||
      WallMicroseconds() >= timeline_until_us_) {
    return false;
  }
  const TimelineGeometry timeline = PlaceTimeline(OutputSize());
  const Rect& hit = timeline.hit;
  const int x = event.button.x;
  const int y = event.button.y;
  if (x < hit.x || x >= hit.x + hit.w || y < hit.y || y >= hit.y + hit.h) return false;
  timeline_button_ = event.button.button;
  Seek(static_cast<int64_t>(TimelineMoment(timeline.bar, x, TimelineLength(machine))));
}

// A dark groove, the part played in light grey with the position as a white knob, and a white
// mark where each chapter begins; drawn over the frame in the window only.
void WindowHost::DrawTimeline(const platform::Machine& machine) {
  SDL_Renderer* renderer = renderer_.get();
  const Rect bar = PlaceTimeline(OutputSize()).bar;
  const uint64_t length = TimelineLength(machine);
  const int position = TimelineX(bar, machine.clock().NowMicroseconds(), length);
  SDL_Rect groove{bar.x, bar.y, bar.w, bar.h};
  SDL_SetRenderDrawColor(renderer, 48, 48, 48, 255);
  SDL_RenderFillRect(renderer, &groove);
  SDL_Rect played{bar.x, bar.y, position - bar.x, bar.h};
  SDL_SetRenderDrawColor(renderer, 170, 170, 170, 255);
  SDL_RenderFillRect(renderer, &played);
  SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
  for (uint64_t at : chapters_us_) {
    SDL_Rect mark{TimelineX(bar, at, length), bar.y - bar.h, std::max(1, bar.h / 3), bar.h};
    SDL_RenderFillRect(renderer, &mark);
  }
  SDL_Rect knob{position - bar.h / 2, bar.y - bar.h / 2, bar.h, 2 * bar.h};
  SDL_RenderFillRect(renderer, &knob);
}

Size WindowHost::OutputSize() const {
  int output_w = 0, output_h = 0;
  SDL_GetRendererOutputSize(renderer_.get(), &output_w, &output_h);
  return {output_w, output_h};
}

void WindowHost::PresentNow(platform::Machine& machine) {
  uint64_t start = WallMicroseconds();
  Present(machine);
  pacer_.FrameShown(machine, start, WallMicroseconds());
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
  pacer_.PictureShown(machine);
  scaled_stale_ = true;
}

Rect WindowHost::PictureRect() const { return FitPicture(aspect_, OutputSize()); }

void WindowHost::Present(platform::Machine& machine) {
  if (pacer_.PictureChanged(machine)) Upload(machine);
  const PointerView pointer = PointerToDraw(machine);
  UpdateSystemCursor(pointer.visible);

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
  if (pointer.visible) {
    SDL_Rect clip = dest;
    SDL_RenderSetClipRect(renderer_.get(), &clip);
    SDL_Rect at{pic.x + pointer.x * pic.w / kFrameWidth, pic.y + pointer.y * pic.h / kFrameHeight,
                std::max(1, kPointerWidth * pic.w / kFrameWidth),
                std::max(1, kPointerHeight * pic.h / kFrameHeight)};
    SDL_RenderCopy(renderer_.get(), pointer_.get(), nullptr, &at);
    SDL_RenderSetClipRect(renderer_.get(), nullptr);
  }
  if (paused_) DrawPauseMark(renderer_.get(), pic);
  timeline_drawn_x_ = TimelinePosition(machine, WallMicroseconds());
  if (timeline_drawn_x_ >= 0) DrawTimeline(machine);
  SDL_RenderPresent(renderer_.get());
}

}  // namespace vortelle::hosts
