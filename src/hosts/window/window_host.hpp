#pragma once

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "hosts/frame_pacer.hpp"
#include "hosts/input_log.hpp"
#include "hosts/show_reload.hpp"
#include "hosts/window/window_geometry.hpp"
#include "platform/host.hpp"
#include "platform/machine.hpp"
#include "platform/result.hpp"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace vortelle::hosts {

class FileWatch;

struct WindowOptions {
  Aspect aspect = Aspect::Monitor4x3;
  int scale = 0;  // the starting size in whole steps; 0 for the largest that fits the desktop
  bool fullscreen = false;
  // The show's name for the title bar ("Vortelle - NAME") and for the names of screenshots.
  std::string show_name;
  // Where Ctrl+S saves its screenshots.
  std::filesystem::path screenshot_directory = ".";
  // The show is taken up at this emulated time (--start-at): it plays unseen up to there.
  uint64_t start_at_us = 0;
  // Where the show's chapters begin, in order: Ctrl+PgUp and Ctrl+PgDn seek to them.
  std::vector<uint64_t> chapters_us{};
  // How long the show lasts, for the timeline; 0: unknown, and no timeline.
  uint64_t length_us = 0;
  // --watch: when one of these files is written, the show is reloaded as `reload_show` says.
  std::vector<std::filesystem::path> watch_files{};
  ReloadShow reload_show{};
  // Where a note about the window's size goes.
  std::ostream* notes = &std::cerr;
};

// "SDL 2.26.5": the version of the window library in use.
std::string WindowLibraryVersion();

// The host of a person at a desktop: the show plays in a window, in real time.
//
// Emulated time follows the wall clock. Drawing charges emulated time as it goes; when that runs
// ahead of the wall clock, the host sleeps to keep pace and presents frames meanwhile, so a slide
// is watched as it moves and the splash screen builds in front of the viewer. The waits of the
// show sleep until the next tick or input event, so a long DELAY costs next to nothing.
//
// The front page (or, in text mode, the 80 x 25 text screen) is shown through the fixed palette,
// uploaded only when it changed, at most once per refresh of the display. Keys become key strings
// in the keyboard buffer; the pointer's place in the picture and the buttons become the mouse
// driver's state. Closing the window or Ctrl+C in the terminal ends the show with exit code 0.
//
// A few keys belong to the player and never reach the show, all of them combinations the show's
// keyboard never sees: Ctrl+Q quits at any moment; Pause or Ctrl+P stops the emulated clock until
// pressed again (the picture shows a pause mark, the title says so); holding Ctrl+F lets drawing
// and waits run at full speed; Ctrl+S saves the screen as a numbered PNG. Emulated time keeps an
// anchor to the wall clock that is set afresh after a pause or a fast forward, so the show goes
// on from where it was, not from where the wall clock is.
//
// Seeking (Ctrl+Left/Right/Home, Ctrl+PgUp/PgDn to the chapters, a click on the timeline, a
// --watch reload) ends the run with platform::SeekRequested; the next run, on a fresh machine,
// replays the input log unseen up to the moment. The timeline is drawn over the frame in the
// window only, like the pause mark.
class WindowHost : public platform::Host {
 public:
  // Opens the window. When no window can be opened (no display), fails with one line that says
  // so.
  static platform::Result<std::unique_ptr<WindowHost>> Open(const WindowOptions& options);
  ~WindowHost() override;
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  void Idle(platform::Machine& machine, platform::WaitKind kind) override;
  void DrawingProgress(platform::Machine& machine) override;
  void ModeChanged(platform::Machine& machine) override;
  bool Replaying() const override { return log_.Replaying(); }
  // The next run replays up to the last host call this one made with a picture on the screen,
  // and pauses there.
  bool HoldAtLastMoment() override;

  // Shows the current screen at once, without waiting for the next refresh.
  void PresentNow(platform::Machine& machine);
  bool Fullscreen() const { return fullscreen_; }

  // The next run of the show, on a fresh machine, starts at `target_us` of emulated time: the
  // viewer's input so far is replayed at full speed (nothing shown, nothing paced) up to there,
  // then the show plays on in real time. --start-at, and every seek before it throws
  // platform::SeekRequested.
  void StartAt(uint64_t target_us);
  // What the viewer has handed the show so far, at which host calls and emulated times.
  const InputLog& input_log() const { return log_; }
  // How fast emulated time runs against the wall clock (0.25 to 8).
  double Rate() const { return rate_; }

 private:
  // SDL handles, each given back through its own SDL function.
  struct SdlDeleter {
    void operator()(SDL_Window* window) const;
    void operator()(SDL_Renderer* renderer) const;
    void operator()(SDL_Texture* texture) const;
  };
  using WindowHandle = std::unique_ptr<SDL_Window, SdlDeleter>;
  using RendererHandle = std::unique_ptr<SDL_Renderer, SdlDeleter>;
  using TextureHandle = std::unique_ptr<SDL_Texture, SdlDeleter>;

  // Holds SDL's video subsystem, which Open has started, and quits it when the host goes. It is
  // the first member, so it goes last, after everything made with it.
  struct VideoSubsystem {
    VideoSubsystem() = default;
    VideoSubsystem(const VideoSubsystem&) = delete;
    VideoSubsystem& operator=(const VideoSubsystem&) = delete;
    ~VideoSubsystem();
  };

  explicit WindowHost(const WindowOptions& options);
  // Makes the textures and shows a black window; false when a texture cannot be made.
  bool Start();

  // Starts every Idle and DrawingProgress: replays the logged input of this call during a seek,
  // and goes over to real time when the seek reaches its moment. True when input woke the show.
  bool BeginCall(platform::Machine& machine);
  // During a seek, answers the window's events now and then (show input is dropped meanwhile).
  void KeepAliveWhileReplaying(platform::Machine& machine);
  // Ends this run; the next one replays up to `target_us` (clamped at the start).
  [[noreturn]] void Seek(int64_t target_us);
  // The chapter before or after the emulated time `now_us`: where Ctrl+PgUp and Ctrl+PgDn go.
  int64_t PreviousChapter(uint64_t now_us) const;
  int64_t NextChapter(uint64_t now_us) const;
  // The seek keys and the speed keys (Ctrl held); true when the key was one of them.
  bool HandleSeekKey(platform::Machine& machine, const SDL_Event& event);
  void SetRate(platform::Machine& machine, double rate);

  uint64_t WallMicroseconds() const;
  // The emulated time that the wall clock stands for now.
  uint64_t EmulatedTarget() const;
  // Ties the emulated clock's present to the wall clock's present.
  void Reanchor(const platform::Machine& machine);
  // While paused, keeps the window alive until the viewer resumes or quits.
  void HoldWhilePaused(platform::Machine& machine);
  // Pumps events and shows a frame if one is due; what drawing does now and then. True when a
  // key or a button came in.
  bool KeepResponsive(platform::Machine& machine);
  // --watch: the show's files changed; the next run plays the reloaded show.
  [[noreturn]] void Reload(platform::Machine& machine);
  // The player's own keys; true when the key was one of them.
  bool HandlePlayerKey(platform::Machine& machine, const SDL_Event& event);
  void SetFastForward(platform::Machine& machine, bool on);
  void SaveScreenshot(platform::Machine& machine);
  void UpdateTitle();
  // Waits until the wall clock reaches `until_us` (emulated time's scale), handling events and
  // presenting frames meanwhile. Returns early when `stop_on_input` and a key or button arrived.
  // True when it returned for input.
  bool WaitUntil(platform::Machine& machine, uint64_t until_us, bool stop_on_input);
  // Handles every waiting event; true when a key or a mouse button came in. A button press stops
  // the pass, so that the show sees the button down even when the release is already queued.
  bool PumpEvents(platform::Machine& machine);
  bool HandleEvent(platform::Machine& machine, const SDL_Event& event);
  void ToggleFullscreen();
  void WarpPointerIfMoved(platform::Machine& machine);
  void UpdateSystemCursor(bool emulated_pointer_shown);
  void PresentIfDue(platform::Machine& machine, uint64_t now_us);
  // The timeline shows for a while from now (mouse movement, a key).
  void ShowTimeline();
  // Where the position would be drawn on the timeline now; -1 when the timeline is hidden.
  int TimelinePosition(const platform::Machine& machine, uint64_t now_us) const;
  // The show's length as the timeline shows it: the dry run's, or longer when the viewer's
  // input made the show run longer.
  uint64_t TimelineLength(const platform::Machine& machine) const;
  // A press of the left button on the shown timeline seeks; true when it was one.
  bool ClickTimeline(platform::Machine& machine, const SDL_Event& event);
  void DrawTimeline(const platform::Machine& machine);
  Size OutputSize() const;
  void Present(platform::Machine& machine);
  void Upload(const platform::Machine& machine);
  Rect PictureRect() const;

  VideoSubsystem video_subsystem_;
  WindowHandle window_;
  RendererHandle renderer_;
  TextureHandle picture_;        // 640 x 350, the frame as the adapter shows it
  std::vector<uint32_t> frame_;  // the same, drawn on the CPU before it is copied up
  TextureHandle scaled_;         // whole-number enlargement, smoothed down to the window
  Size scaled_size_{};
  bool scaled_stale_ = true;
  TextureHandle pointer_;

  Aspect aspect_ = Aspect::Monitor4x3;
  bool fullscreen_ = false;
  std::string show_name_;
  std::filesystem::path screenshot_directory_;
  std::vector<uint64_t> chapters_us_;
  uint64_t length_us_ = 0;
  // The timeline shows until this time of the wall clock.
  uint64_t timeline_until_us_ = 0;
  // Where the last frame drew the timeline's position; -1 when it drew no timeline.
  int timeline_drawn_x_ = -1;
  // The mouse button whose press went to the timeline: its release is the timeline's too.
  uint8_t timeline_button_ = 0;
  // --watch: the watch on the show's files, the SDL event it posts, and what to do then.
  std::unique_ptr<FileWatch> file_watch_;
  uint32_t files_changed_event_ = 0;
  ReloadShow reload_show_;
  bool paused_ = false;
  // The seek under way pauses the show when it reaches its moment (the show's last).
  bool pause_on_arrival_ = false;
  // During a seek: the emulated time of the latest host call with a picture on the screen.
  uint64_t last_picture_us_ = 0;
  bool fast_forward_ = false;
  // Emulated time is anchor_emulated_us_ + (wall - anchor_wall_us_) x rate_.
  uint64_t anchor_wall_us_ = 0;
  uint64_t anchor_emulated_us_ = 0;
  double rate_ = 1.0;
  InputLog log_;
  uint64_t start_ns_ = 0;  // steady clock at opening
  FramePacer pacer_;       // on the wall clock of WallMicroseconds
  uint64_t last_pump_us_ = 0;

  uint64_t seen_position_sets_ = 0;
  uint16_t buttons_ = 0;
  int system_cursor_shown_ = -1;
};

}  // namespace vortelle::hosts
