#pragma once

#include <cstdint>

#include "platform/machine.hpp"

namespace vortelle::runner {

// Waits a number of ticks without looking at keys or the mouse; keys pressed meanwhile stay in
// the keyboard buffer.
void WaitTicks(platform::Machine& machine, int32_t count);

}  // namespace vortelle::runner
