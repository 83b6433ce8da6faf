/*
 * Checks the machine's 24-bit random generator: its state at program start, the states it steps
 * to, and that each value is that state divided by 2^24. It also checks that seeding replaces bits
 * 8 to 23 and keeps the low byte.
 */
#include "platform/random.hpp"

#include <gtest/gtest.h>

#include "support/test_machine.hpp"

namespace vortelle {
namespace {

TEST(Random, FirstValueAfterProgramStart) {
  testing::TestMachine t;
  EXPECT_EQ(t.machine.random().state(), 0x050000u);
  // 0.7055475115776062 × 2^24 is 11,837,123, the state the next line expects.
  EXPECT_EQ(t.machine.random().NextRandom(), 0.7055475115776062);
  EXPECT_EQ(t.machine.random().state(), 11'837'123u);
}

TEST(Random, StepFromGivenStates) {
  testing::TestMachine t;
  t.machine.random().set_state(0);
  EXPECT_EQ(t.machine.random().NextRandom(), 0.7641412615776062);
  EXPECT_EQ(t.machine.random().state(), 12'820'163u);
  t.machine.random().set_state(1);
  t.machine.random().NextRandom();
  EXPECT_EQ(t.machine.random().state(), 12'640'960u);
  // The state never leaves 24 bits and every value is below 1.
  t.machine.random().set_state(0xFFFFFF);
  for (int i = 0; i < 1000; ++i) {
    double r = t.machine.random().NextRandom();
    ASSERT_LT(t.machine.random().state(), 1u << 24);
    ASSERT_GE(r, 0.0);
    ASSERT_LT(r, 1.0);
    // Equality can be exact because a 24-bit state divided by 2^24 is exact in a double.
    ASSERT_EQ(r * (1 << 24), t.machine.random().state());
  }
}

TEST(Random, SeedSetsTheMiddleSixteenBitsAndKeepsTheLowByte) {
  struct Case {
    double seed;
    uint32_t middle;  // bits 8 to 23
  };
  const Case cases[] = {{0, 0x0000},  {1, 0x3FF0},    {5, 0x4014},
                        {-1, 0xBFF0}, {1000, 0x008F}, {32767, 0xBF1F}};
  testing::TestMachine t;
  for (const Case& c : cases) {
    for (uint32_t low : {0x00u, 0xC3u}) {
      t.machine.random().set_state(0xABCD00 | low);
      t.machine.random().SeedRandom(c.seed);
      EXPECT_EQ(t.machine.random().state(), (c.middle << 8) | low) << c.seed;
    }
  }
}

TEST(Random, SeedingWithZeroAtProgramStartGivesStateZero) {
  testing::TestMachine t;
  t.machine.random().SeedRandom(0);
  // The start state's low byte is 00, so clearing the middle bits leaves 0; the next value then
  // equals the one after set_state(0).
  EXPECT_EQ(t.machine.random().state(), 0u);
  EXPECT_EQ(t.machine.random().NextRandom(), 0.7641412615776062);
}

}  // namespace
}  // namespace vortelle
