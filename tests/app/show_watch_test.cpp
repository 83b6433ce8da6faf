/*
 * Checks FirstChangedLine, which compares a script's lines before and after an edit and gives the
 * first line that differs, counted from one, or 0 when none differ.
 */
#include "app/show_watch.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vortelle::app {
namespace {

TEST(ShowWatch, FirstChangedLineCountsFromOneAndLinesAddedOrRemovedAtTheEnd) {
  const std::vector<std::string> script{"CLR 1,2", "DELAY 3", "FADE 2"};
  struct Case {
    std::vector<std::string> after;
    int64_t line;
  };
  // A line added after the last gives 4, the last line removed gives 3, and an empty script after
  // gives 1.
  const Case kCases[] = {
      {script, 0},
      {{"CLR 1,4", "DELAY 3", "FADE 2"}, 1},
      {{"CLR 1,2", "DELAY 3", "FADE 3"}, 3},
      {{"CLR 1,2", "DELAY 3", "FADE 2", "DELAY 1"}, 4},  // added at the end
      {{"CLR 1,2", "DELAY 3"}, 3},                       // the last line taken away
      {{}, 1},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(FirstChangedLine(script, c.after), c.line) << c.after.size();
  }
}

}  // namespace
}  // namespace vortelle::app
