#include "runner/chapters.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "runner/script_file.hpp"

namespace vortelle::runner {
namespace {

std::vector<Chapter> ChaptersOf(const std::string& script) {
  return ListChapters(std::make_unique<std::istringstream>(script));
}

TEST(ChaptersTest, EachFadeAndClrLineTheShowRunsIsAChapter) {
  const std::string script =
      "REM FADE in a remark is no chapter\r\n"
      "LOAD A.PCX 1\r\n"
      "CLR 2,1\r\n"
      "fade 7\n"               // folded as the interpreter folds it
      "PRINT \"CLR 1,2\"\r\n"  // a PRINT that says CLR
      "CLEAR\r\n"
      " FADE 3\r\n"  // the interpreter skips a line that does not begin with its command
      "\r\n"
      "FADE  12 the rest\r\n"
      "CLR 1,4\x1a"
      "FADE 1\r\n";  // after Ctrl-Z: not part of the script
  const std::vector<Chapter> expected{
      {3, "CLR 2,1"}, {4, "fade 7"}, {9, "FADE  12 the rest"}, {10, "CLR 1,4"}};
  EXPECT_EQ(ChaptersOf(script), expected);
}

TEST(ChaptersTest, NoneInAScriptWithoutThemAndReadingStopsAtALineTooLongToHold) {
  EXPECT_TRUE(ChaptersOf("").empty());
  EXPECT_TRUE(ChaptersOf("DELAY 2\r\nPRINT \"x\"\r\n").empty());
  const std::string too_long = "REM " + std::string(ScriptFile::kMaxLineBytes, 'x') + "\r\n";
  EXPECT_EQ(ChaptersOf("CLR 1,2\r\n" + too_long + "FADE 2\r\n"),
            (std::vector<Chapter>{{1, "CLR 1,2"}}));
}

}  // namespace
}  // namespace vortelle::runner
