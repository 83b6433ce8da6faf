#pragma once

#include <memory>
#include <vector>

#include "hosts/headless/headless_host.hpp"
#include "hosts/tick_events_host.hpp"

namespace vortelle::hosts {

// What a run on the virtual clock needs below the emulated PC.
struct HeadlessStackOptions {
  // Scripted input and the pause for input; the schedule is the tick-events host around it.
  HeadlessOptions headless;
  // Timed screenshots, the tick limit and how a page is written.
  TickEventsOptions events;
  // Told of every move of the clock (the recorder's frame clock, the page's frame at a tick).
  // Not owned; they must outlive the host.
  std::vector<ClockWatcher*> watchers;
};

// The host stack of every run on the virtual clock (--headless, --record and its dry run,
// --check --run, the page's test hook): the headless host wrapped in the tick-events host, which
// is also the schedule the headless host asks how far a wait may jump. The stack is returned as
// its outer host, which the Machine runs on.
std::unique_ptr<TickEventsHost> MakeHeadlessStack(HeadlessStackOptions options);

}  // namespace vortelle::hosts
