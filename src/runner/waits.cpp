#include "runner/waits.hpp"

namespace vortelle::runner {

void WaitTicks(platform::Machine& machine, int32_t count) {
  int64_t target = static_cast<int64_t>(machine.ReadTicks()) + count;
  while (static_cast<int64_t>(machine.ReadTicks()) < target) machine.Idle(platform::WaitKind::Time);
}

}  // namespace vortelle::runner
