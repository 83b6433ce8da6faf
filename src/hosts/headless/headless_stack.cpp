/*
 * The schedule pointer is set before the headless options move into the inner host, so that host
 * asks the outer one how far a wait may jump.
 */
#include "hosts/headless/headless_stack.hpp"

#include <utility>

namespace vortelle::hosts {

std::unique_ptr<TickEventsHost> MakeHeadlessStack(HeadlessStackOptions options) {
  auto host = std::make_unique<TickEventsHost>(std::move(options.events));
  options.headless.schedule = host.get();
  host->Wrap(std::make_unique<HeadlessHost>(std::move(options.headless)));
  for (ClockWatcher* watcher : options.watchers) host->AddWatcher(watcher);
  return host;
}

}  // namespace vortelle::hosts
