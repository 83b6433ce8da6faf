#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/command_line.hpp"
#include "app/exit.hpp"
#include "app/show_watch.hpp"
#include "hosts/headless/headless_stack.hpp"
#include "hosts/tick_events_host.hpp"

namespace vortelle::app {

// The timed events the options ask for: the screenshots at their ticks and the tick limit.
hosts::TickEventsOptions TickEventsFor(const AppOptions& options);

// The headless stack the options ask for: those events, the scripted input and the pause for
// input.
hosts::HeadlessStackOptions HeadlessStackFor(const AppOptions& options);

// The host the show runs on, inside the tick-events host: the headless stack, or the window
// with `show_name` in its title. The one place that knows which hosts this build has. The
// watchers see every move of the clock; notes on the window's size go to `err`; with --watch,
// the window reloads the show as `watch` says. An Exit when the asked-for host cannot be had.
Outcome<std::unique_ptr<hosts::TickEventsHost>> MakeHost(
    const AppOptions& options, const std::string& show_name,
    const std::vector<hosts::ClockWatcher*>& watchers, std::ostream& err,
    ShowWatch* watch = nullptr);

}  // namespace vortelle::app
