/*
 * Wraps a host and throws a stop with an OK exit code once the clock reaches max_ticks_, checking
 * around each Idle and after each DrawingProgress.
 */
#include "hosts/tick_limit_host.hpp"

#include <string>

#include "platform/machine.hpp"
#include "runner/show_errors.hpp"

namespace vortelle::hosts {

void TickLimitHost::Check(const platform::Machine& machine) const {
  if (machine.clock().Ticks() >= max_ticks_) {
    throw platform::StopRequested{runner::kExitOk, {}, "tick limit " + std::to_string(max_ticks_)};
  }
}

void TickLimitHost::Idle(platform::Machine& machine, platform::WaitKind kind) {
  Check(machine);
  inner_->Idle(machine, kind);
  // The clock may have moved during the wait, so the limit is checked again.
  Check(machine);
}

void TickLimitHost::DrawingProgress(platform::Machine& machine) {
  inner_->DrawingProgress(machine);
  Check(machine);
}

void TickLimitHost::ModeChanged(platform::Machine& machine) { inner_->ModeChanged(machine); }

}  // namespace vortelle::hosts
