/*
 * Checks how emulated microseconds turn into timer ticks and back, at 1193182 ticks every 65536 s.
 * It also checks that the clock never moves backwards, and that video accesses are charged as
 * emulated time before the machine reads the tick count.
 */
#include "platform/clock.hpp"

#include <gtest/gtest.h>

#include "support/test_machine.hpp"

namespace vortelle {
namespace {

using platform::Clock;

TEST(Clock, TicksFollowTheTimerRate) {
  struct Case {
    uint64_t us;
    uint32_t ticks;
  };
  const Case cases[] = {
      {0, 0},
      {54'925, 0},  // a tick lasts 65536 / 1193182 s, about 54,925.5 us
      {54'926, 1},
      {1'000'000, 18},
      {3'600'000'000, 65'543},                 // an hour
      {86'400'000'000, 1'573'042},             // a day: no wrap at midnight
      {65'536'000'000, 1'193'182},             // exactly 1193182 ticks in 65536 s
      {200ull * 86'400'000'000, 314'608'535},  // past the point where us x rate overflows 64 bits
  };
  // TicksAt rounds down. For example, 1,000,000 us is about 18.2 ticks, so it gives 18; 54,926 us
  // is just past one tick, so it gives 1.
  for (const Case& c : cases) EXPECT_EQ(Clock::TicksAt(c.us), c.ticks) << c.us;
}

TEST(Clock, MicrosecondsAtTickIsTheFirstMicrosecondOfThatTick) {
  for (uint32_t tick : {1u, 2u, 18u, 1'193'181u, 1'193'183u, 314'608'535u, 4'000'000'000u}) {
    uint64_t us = Clock::MicrosecondsAtTick(tick);
    EXPECT_EQ(Clock::TicksAt(us), tick) << tick;
    // Tick 0 is checked on its own after the loop, since us - 1 would wrap round from 0.
    EXPECT_EQ(Clock::TicksAt(us - 1), tick - 1) << tick;
  }
  EXPECT_EQ(Clock::MicrosecondsAtTick(0), 0u);
}

TEST(Clock, AdvanceToNeverGoesBackwards) {
  Clock clock;
  clock.Advance(1'000);
  // 500 is behind the 1,000 already reached, so the clock stays put. 2,000,000 us later comes to
  // about 36.4 ticks, read as 36.
  clock.AdvanceTo(500);
  EXPECT_EQ(clock.NowMicroseconds(), 1'000u);
  clock.AdvanceTo(2'000'000);
  EXPECT_EQ(clock.Ticks(), 36u);
}

TEST(Clock, DrawingChargesEmulatedTimeBeforeTheTickCountIsRead) {
  auto options = testing::TestMachine::Defaults();
  options.speed = platform::Speed::Period;
  testing::TestMachine t(options);
  auto& video = t.machine.video();
  uint64_t start = t.machine.clock().NowMicroseconds();
  for (uint32_t i = 0; i < 250'000; ++i) video.Read(i & 0x7FFF);
  t.machine.ReadTicks();
  const uint64_t access_ns = platform::ProfileFor(platform::Speed::Period).access_ns;
  // The expected time is the integer total of 250,000 accesses at the period access cost, in
  // nanoseconds, divided into microseconds.
  EXPECT_EQ(t.machine.clock().NowMicroseconds() - start, 250'000u * access_ns / 1000);
}

}  // namespace
}  // namespace vortelle
