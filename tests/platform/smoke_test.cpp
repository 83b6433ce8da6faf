/*
 * Checks that a fresh test machine starts in 640x350 graphics, with a blank front page and a zero
 * tick count.
 */
#include <gtest/gtest.h>

#include "support/test_machine.hpp"

namespace vortelle {
namespace {

TEST(MachineSmoke, StartsInMode10hWithBlankPages) {
  testing::TestMachine t;
  EXPECT_EQ(t.machine.Mode(), platform::DisplayMode::Graphics640x350);
  EXPECT_EQ(t.machine.video().PixelColour(platform::kFrontPage, 0, 0), 0);
  EXPECT_EQ(t.machine.ReadTicks(), 0u);
}

}  // namespace
}  // namespace vortelle
