/*
 * Checks how the headless host moves the clock when the machine idles, and when its scripted input
 * arrives.
 */
#include "hosts/headless/headless_host.hpp"

#include <gtest/gtest.h>

#include "platform/machine.hpp"

namespace vortelle::hosts {
namespace {

TEST(HeadlessHost, TimeWaitsStepOneTickAndInputWaitsEndAfterPauseTicks) {
  HeadlessOptions options;
  options.pause_ticks = 3;
  HeadlessHost host(options);
  platform::Machine machine(host);
  // A time wait moves the clock one tick; an input wait with nothing scripted lasts pause_ticks,
  // so 1 + 3 = 4, and then leaves a space key.
  machine.Idle(platform::WaitKind::Time);
  EXPECT_EQ(machine.ReadTicks(), 1u);
  machine.Idle(platform::WaitKind::Input);
  EXPECT_EQ(machine.ReadTicks(), 4u);
  EXPECT_EQ(machine.keyboard().Poll(), " ");
}

TEST(HeadlessHost, WaitsForInputJumpToTheNextEventEvenYearsAhead) {
  HeadlessOptions options;
  options.pause_ticks = 0;
  options.input = {{4'000'000'000u, "A", 0, std::nullopt}};
  HeadlessHost host(options);
  platform::Machine machine(host);
  machine.Idle(platform::WaitKind::Input);
  EXPECT_EQ(machine.ReadTicks(), 4'000'000'000u);
  EXPECT_EQ(machine.keyboard().Poll(), "A");
  // MicrosecondsAtTick gives the first microsecond that reads as the tick, since one microsecond
  // earlier still reads the tick before.
  for (uint32_t tick : {1u, 1193182u, 1193183u, 123456789u, UINT32_MAX}) {
    uint64_t us = platform::Clock::MicrosecondsAtTick(tick);
    EXPECT_EQ(platform::Clock::TicksAt(us), tick);
    EXPECT_EQ(platform::Clock::TicksAt(us - 1), tick - 1);
  }
}

}  // namespace
}  // namespace vortelle::hosts
