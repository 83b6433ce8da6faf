/*
 * Turns the parsed options into the host a show runs on. TickEventsFor and HeadlessStackFor copy
 * the screenshot schedule, tick limit, scripted keys and input pause out of AppOptions. MakeHost
 * takes the headless stack when --headless was given. Otherwise, in builds with a window, it opens
 * the window and wraps it in a TickEventsHost with the same events. The clock watchers are
 * attached either way.
 */
#include "app/host_stack.hpp"

#include <utility>

#if VORTELLE_HAVE_WINDOW
#include "app/show_moment.hpp"
#include "hosts/window/window_host.hpp"
#endif

namespace vortelle::app {

hosts::TickEventsOptions TickEventsFor(const AppOptions& options) {
  hosts::TickEventsOptions events;
  events.screenshots = options.screenshots_at;
  events.max_ticks = options.max_ticks;
  return events;
}

hosts::HeadlessStackOptions HeadlessStackFor(const AppOptions& options) {
  hosts::HeadlessStackOptions stack;
  stack.headless.input = options.keys;
  stack.headless.pause_ticks = options.pause_ticks;
  stack.events = TickEventsFor(options);
  return stack;
}

Outcome<std::unique_ptr<hosts::TickEventsHost>> MakeHost(
    const AppOptions& options, [[maybe_unused]] const std::string& show_name,
    const std::vector<hosts::ClockWatcher*>& watchers, [[maybe_unused]] std::ostream& err,
    [[maybe_unused]] ShowWatch* watch) {
  if (options.headless) {
    hosts::HeadlessStackOptions stack = HeadlessStackFor(options);
    // HeadlessStackFor leaves the watchers out, so they are added here before the stack is made.
    stack.watchers = watchers;
    return hosts::MakeHeadlessStack(std::move(stack));
  }
#if VORTELLE_HAVE_WINDOW
  hosts::WindowOptions window;
  window.aspect = options.square_pixels ? hosts::Aspect::Square : hosts::Aspect::Monitor4x3;
  window.scale = options.scale;
  window.fullscreen = options.fullscreen;
  window.show_name = show_name;
  window.notes = &err;
  if (options.start_at && options.start_at->us) window.start_at_us = *options.start_at->us;
  ShowMap map = MapShow(options);
  window.chapters_us = std::move(map.chapters_us);
  window.length_us = map.length_us;
  if (watch) {
    window.watch_files = watch->Files();
    // The reload callback keeps the raw `watch` pointer, so the ShowWatch must outlive the window
    // host.
    window.reload_show = [watch](uint64_t now_us) { return watch->Reload(now_us); };
  }
  platform::Result<std::unique_ptr<hosts::WindowHost>> opened = hosts::WindowHost::Open(window);
  // A window that cannot open ends the program with its message and exit code 1.
  if (!opened) return Failure(opened.error().message);
  auto host = std::make_unique<hosts::TickEventsHost>(std::move(*opened), TickEventsFor(options));
  for (hosts::ClockWatcher* watcher : watchers) host->AddWatcher(watcher);
  return host;
#else
  return Failure("this build has no window; run the show with --headless");
#endif
}

}  // namespace vortelle::app
