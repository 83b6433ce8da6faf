// The player's entry in the browser: the page writes the show's files into the module's file
// system and calls vortelle_play, which plays the show on the web host and returns the exit code.
#include <emscripten.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "hosts/headless/headless_stack.hpp"
#include "hosts/tick_events_host.hpp"
#include "hosts/unless_replaying.hpp"
#include "hosts/web/canvas_frame.hpp"
#include "hosts/web/web_host.hpp"
#include "hosts/web/web_page.hpp"
#include "platform/machine.hpp"
#include "runner/chapters.hpp"
#include "runner/exit_codes.hpp"
#include "runner/player.hpp"
#include "runner/show.hpp"

namespace {

using namespace vortelle;

// Tells the page how the show ended; `figures` are the web host's measurements.
void Finished(int exit_code, const std::string& how, uint32_t ticks,
              const hosts::WebStats& figures) {
  vortelle_page_finished(exit_code, how.c_str(), ticks, static_cast<double>(figures.frames),
                         static_cast<double>(figures.dropped_us));
}

// A dry run looks at no more of a show than this (half an hour).
constexpr uint32_t kMostDryRunTicks = 32'768;

struct ChapterStart {
  uint64_t us = 0;
  int64_t line = 0;
  std::string text;
};

// Notes when each chapter line runs.
class ChapterWatcher : public runner::ShowObserver {
 public:
  void LineStarted(const runner::Show& show) override {
    if (runner::IsChapterLine(show.line)) {
      starts.push_back({show.machine().clock().NowMicroseconds(), show.line_number, show.line});
    }
  }
  std::vector<ChapterStart> starts;
};

// Plays the show on the web host until it ends; a seek the page asks for starts it again on a
// fresh machine, which replays up to the moment.
int PlayOnWebHost(hosts::TickEventsHost& host, hosts::WebHost& web_host,
                  const platform::MachineOptions& machine_options,
                  const runner::PlayerOptions& player_options) {
  while (true) {
    platform::Machine machine(host, machine_options);
    runner::Player player(machine, player_options);
    try {
      int exit_code = player.Run();
      // A seek beyond the show's end holds it at its last picture.
      if (web_host.HoldAtLastMoment()) continue;
      web_host.PresentNow(machine);
      Finished(exit_code, player.how(), machine.clock().Ticks(), web_host.stats());
      return exit_code;
    } catch (const platform::SeekRequested&) {
      continue;
    }
  }
}

}  // namespace

// Tells the page how long the show in `directory` lasts and where its chapters (its FADE and CLR
// lines) begin, from a dry run on the virtual clock as the window's timeline has them. A show
// longer than half an hour is looked at only that far.
extern "C" EMSCRIPTEN_KEEPALIVE void vortelle_map(const char* directory, const char* script) {
  hosts::HeadlessStackOptions stack;
  stack.events.max_ticks = kMostDryRunTicks;
  std::unique_ptr<hosts::TickEventsHost> host = hosts::MakeHeadlessStack(std::move(stack));
  std::ostream quiet(nullptr);
  platform::MachineOptions machine_options;
  machine_options.directory = directory;
  machine_options.out = &quiet;
  machine_options.err = &quiet;
  platform::Machine machine(*host, machine_options);
  ChapterWatcher watcher;
  runner::PlayerOptions player_options;
  player_options.command_tail = script;
  player_options.passes = 1;
  player_options.observer = &watcher;
  player_options.warnings = false;
  runner::Player(machine, player_options).Run();
  vortelle_page_length(static_cast<double>(machine.clock().NowMicroseconds()));
  // One mark for each moment: the first line that runs at it.
  std::stable_sort(watcher.starts.begin(), watcher.starts.end(),
                   [](const ChapterStart& a, const ChapterStart& b) { return a.us < b.us; });
  uint64_t last_us = 0;
  bool any = false;
  for (const ChapterStart& start : watcher.starts) {
    if (any && start.us == last_us) continue;
    any = true;
    last_us = start.us;
    vortelle_page_chapter(static_cast<double>(start.us), static_cast<int>(start.line),
                          start.text.c_str());
  }
}

// Plays the show whose files are in `directory`, starting with `script` (a name the show's DOS
// resolves without regard to case; empty for VORTELLE.SPT). `key_target` and `canvas_target` are
// CSS selectors of the player element and its canvas. With `frame_tick` at 0 or above the show
// runs headless on the virtual clock instead, as `vortelle --headless` does, and the canvas shows
// the screen as it stands when the tick count first reaches `frame_tick`: the page's test hook.
// Otherwise the show opens at `start_us` microseconds (0: the start), reached by replaying it
// unseen on the virtual clock.
extern "C" EMSCRIPTEN_KEEPALIVE int vortelle_play(const char* directory, const char* script,
                                                  const char* key_target, const char* canvas_target,
                                                  int frame_tick, double start_us) {
  const bool virtual_clock = frame_tick >= 0;
  hosts::TickEventsOptions events;
  // No files are written in the browser; the frame at the tick takes the screenshot's place.
  events.write_page = [](const platform::VideoAdapter&,
                         const std::filesystem::path&) -> platform::Result<void> {
    return platform::Error{"no files are written in the browser"};
  };
  // The show stops at the tick, after the frame is shown (watchers come first).
  if (virtual_clock) events.max_ticks = static_cast<uint32_t>(frame_tick);
  hosts::FrameAtTick frame_at_tick(virtual_clock ? static_cast<uint32_t>(frame_tick) : 0);
  hosts::WebHost* web_host = nullptr;
  std::unique_ptr<hosts::TickEventsHost> host;
  if (virtual_clock) {
    hosts::HeadlessStackOptions stack;
    stack.events = std::move(events);
    stack.watchers = {&frame_at_tick};
    host = hosts::MakeHeadlessStack(std::move(stack));
  } else {
    auto web = std::make_unique<hosts::WebHost>(hosts::WebOptions{
        key_target, canvas_target, start_us > 0 ? static_cast<uint64_t>(start_us) : 0});
    web_host = web.get();
    host = std::make_unique<hosts::TickEventsHost>(std::move(web), std::move(events));
  }

  platform::MachineOptions machine_options;
  machine_options.directory = directory;
  runner::PlayerOptions player_options;
  player_options.command_tail = script;
  player_options.passes = virtual_clock ? 1 : 0;
  if (web_host) {
    // A seek's replay says nothing on the console.
    hosts::UnlessReplaying out(*host, std::cout);
    hosts::UnlessReplaying err(*host, std::cerr);
    std::ostream out_stream(&out);
    std::ostream err_stream(&err);
    machine_options.out = &out_stream;
    machine_options.err = &err_stream;
    return PlayOnWebHost(*host, *web_host, machine_options, player_options);
  }

  platform::Machine machine(*host, machine_options);
  runner::Player player(machine, player_options);
  int exit_code = player.Run();
  std::string how = frame_at_tick.Shown()
                        ? player.how()
                        : "the show ended before tick " + std::to_string(frame_tick);
  Finished(frame_at_tick.Shown() ? exit_code : runner::kExitShowFailure, how,
           machine.clock().Ticks(), {});
  return exit_code;
}
