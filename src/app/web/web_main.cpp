// The player's entry in the browser: the page writes the show's files into the module's file
// system and calls vortelle_play, which plays the show on the web host and returns the exit code.
#include <emscripten.h>

#include <memory>
#include <string>

#include "hosts/headless/headless_stack.hpp"
#include "hosts/tick_events_host.hpp"
#include "hosts/web/canvas_frame.hpp"
#include "hosts/web/web_host.hpp"
#include "hosts/web/web_page.hpp"
#include "platform/machine.hpp"
#include "runner/exit_codes.hpp"
#include "runner/player.hpp"

namespace {

using namespace vortelle;

// Tells the page how the show ended; `figures` are the web host's measurements.
void Finished(int exit_code, const std::string& how, uint32_t ticks,
              const hosts::WebStats& figures) {
  vortelle_page_finished(exit_code, how.c_str(), ticks, static_cast<double>(figures.frames),
                         static_cast<double>(figures.dropped_us));
}

}  // namespace

// Plays the show whose files are in `directory`, starting with `script` (a name the show's DOS
// resolves without regard to case; empty for VORTELLE.SPT). `key_target` and `canvas_target` are
// CSS selectors of the player element and its canvas. With `frame_tick` at 0 or above the show
// runs headless on the virtual clock instead, as `vortelle --headless` does, and the canvas shows
// the screen as it stands when the tick count first reaches `frame_tick`: the page's test hook.
extern "C" EMSCRIPTEN_KEEPALIVE int vortelle_play(const char* directory, const char* script,
                                                  const char* key_target, const char* canvas_target,
                                                  int frame_tick) {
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
    auto web = std::make_unique<hosts::WebHost>(hosts::WebOptions{key_target, canvas_target});
    web_host = web.get();
    host = std::make_unique<hosts::TickEventsHost>(std::move(web), std::move(events));
  }

  platform::MachineOptions machine_options;
  machine_options.directory = directory;
  platform::Machine machine(*host, machine_options);
  runner::PlayerOptions player_options;
  player_options.command_tail = script;
  player_options.passes = virtual_clock ? 1 : 0;
  runner::Player player(machine, player_options);
  int exit_code = player.Run();

  if (web_host) {
    web_host->PresentNow(machine);
    Finished(exit_code, player.how(), machine.clock().Ticks(), web_host->stats());
  } else {
    std::string how = frame_at_tick.Shown()
                          ? player.how()
                          : "the show ended before tick " + std::to_string(frame_tick);
    Finished(frame_at_tick.Shown() ? exit_code : runner::kExitShowFailure, how,
             machine.clock().Ticks(), {});
  }
  return exit_code;
}
