#pragma once

#include "platform/machine.hpp"

namespace vortelle::runner {

// The show's one pseudo-random generator: a 24-bit linear congruential generator whose state
// lives in the Machine, so that it survives LOOP.
double NextRandom(platform::Machine& machine);
void SeedRandom(platform::Machine& machine, double x);

}  // namespace vortelle::runner
