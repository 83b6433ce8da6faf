/*
 * Construction restarts the log with target UINT64_MAX, so it keeps replaying and Hand records
 * nothing.
 */
#include "hosts/headless/replay_host.hpp"

#include <cstdint>
#include <utility>

namespace vortelle::hosts {

ReplayHost::ReplayHost(std::vector<InputEvent> events) : log_(std::move(events)) {
  log_.Restart(UINT64_MAX);
}

void ReplayHost::Idle(platform::Machine& machine, platform::WaitKind /*kind*/) {
  if (machine.clock().Ticks() == UINT32_MAX) {
    throw platform::StopRequested{
        platform::StopRequested::Kind::Quit, {}, "the tick count reached its end"};
  }
  // An unwoken wait moves on to the next tick.
  FinishIdle(machine.clock(), log_.BeginCall(machine));
}

void ReplayHost::DrawingProgress(platform::Machine& machine) { log_.BeginCall(machine); }

}  // namespace vortelle::hosts
