#pragma once

#include <cstdint>

namespace vortelle::platform {

// The show's one pseudo-random generator: a 24-bit linear congruential generator. It lives in the
// Machine, so that its state survives LOOP.
class Random {
 public:
  // Advances the state and returns a real r with 0 <= r < 1.
  double NextRandom();
  // Reseeds the state from x.
  void SeedRandom(double x);

  // The 24-bit state, for tests and inspection.
  uint32_t state() const { return state_; }
  void set_state(uint32_t state) { state_ = state & 0xFFFFFF; }

 private:
  uint32_t state_ = 0x050000;
};

}  // namespace vortelle::platform
