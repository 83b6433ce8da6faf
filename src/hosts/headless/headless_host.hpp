#pragma once

#include "platform/host.hpp"
#include "platform/machine.hpp"

namespace vortelle::hosts {

// The host of tests, CI and exports: a virtual clock that jumps instead of sleeping. Idle moves
// emulated time to the start of the next tick, so every wait takes exactly the ticks it asks for
// and a run is deterministic.
class HeadlessHost : public platform::Host {
 public:
  void Idle(platform::Machine& machine, platform::WaitKind kind) override;
};

}  // namespace vortelle::hosts
