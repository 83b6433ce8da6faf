#include "runner/random.hpp"

#include <bit>
#include <cstdint>

namespace vortelle::runner {

namespace {
constexpr uint32_t kMultiplier = 0xFD43FD;
constexpr uint32_t kIncrement = 0xC39EC3;
constexpr uint32_t kStateMask = 0xFFFFFF;
}  // namespace

double NextRandom(platform::Machine& machine) {
  uint64_t s = machine.random_state;
  s = (s * kMultiplier + kIncrement) & kStateMask;
  machine.random_state = static_cast<uint32_t>(s);
  return static_cast<double>(s) / static_cast<double>(1u << 24);
}

void SeedRandom(platform::Machine& machine, double x) {
  // Bits 8 to 23 of the state take the XOR of the two upper 16-bit words of the double; the low
  // byte survives, so a reseed depends on how many numbers were drawn before.
  auto bits = std::bit_cast<uint64_t>(x);
  auto w3 = static_cast<uint32_t>((bits >> 48) & 0xFFFF);
  auto w2 = static_cast<uint32_t>((bits >> 32) & 0xFFFF);
  machine.random_state = ((w2 ^ w3) << 8) | (machine.random_state & 0xFF);
}

}  // namespace vortelle::runner
