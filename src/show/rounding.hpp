#pragma once

#include <cstdint>

namespace vortelle::show {

// Where a real becomes an integer in the show, it goes to the nearest integer with halves to the
// even neighbour (the floating-point unit's default rounding). Values outside the 16-bit range
// saturate; NaN gives 0.
int16_t RoundToInt16(double value);

}  // namespace vortelle::show
