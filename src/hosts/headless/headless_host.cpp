#include "hosts/headless/headless_host.hpp"

namespace vortelle::hosts {

void HeadlessHost::Idle(platform::Machine& machine, platform::WaitKind /*kind*/) {
  platform::Clock& clock = machine.clock();
  clock.AdvanceTo(platform::Clock::MicrosecondsAtTick(clock.Ticks() + 1));
}

}  // namespace vortelle::hosts
