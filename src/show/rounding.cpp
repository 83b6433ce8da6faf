/*
 * Out-of-range reals and NaN are settled before rounding, so the cast always fits.
 */
#include "show/rounding.hpp"

#include <cmath>

namespace vortelle::show {

int16_t RoundToInt16(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 32767.0) return 32767;
  if (value <= -32768.0) return -32768;
  return static_cast<int16_t>(std::nearbyint(value));
}

}  // namespace vortelle::show
