#include "platform/random.hpp"

#include <cstdint>
#include <cstring>

namespace vortelle::platform {

namespace {
constexpr uint32_t kMultiplier = 0xFD43FD;
constexpr uint32_t kIncrement = 0xC39EC3;
constexpr uint32_t kStateMask = 0xFFFFFF;
}  // namespace

double Random::NextRandom() {
  uint64_t s = state_;
  s = (s * kMultiplier + kIncrement) & kStateMask;
  state_ = static_cast<uint32_t>(s);
  return static_cast<double>(s) / static_cast<double>(1u << 24);
}

void Random::SeedRandom(double x) {
  // Bits 8 to 23 of the state take the XOR of the two upper 16-bit words of the double; the low
  // byte survives, so a reseed depends on how many numbers were drawn before.
  // memcpy rather than std::bit_cast, which the browser build's library lacks.
  uint64_t bits = 0;
  static_assert(sizeof bits == sizeof x);
  std::memcpy(&bits, &x, sizeof bits);
  auto w3 = static_cast<uint32_t>((bits >> 48) & 0xFFFF);
  auto w2 = static_cast<uint32_t>((bits >> 32) & 0xFFFF);
  state_ = ((w2 ^ w3) << 8) | (state_ & 0xFF);
}

}  // namespace vortelle::platform
