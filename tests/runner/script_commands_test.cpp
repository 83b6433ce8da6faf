/*
 * Checks which command kind the start of a line picks, and which 1-based, inclusive columns
 * ReadCommand reports for each argument.
 */
#include "runner/script_commands.hpp"

#include <gtest/gtest.h>

#include <string>

#include "runner/interpreter.hpp"

namespace vortelle::runner {
namespace {

TEST(MatchCommand, GoesByTheKeywordAtTheStartOfTheFoldedLine) {
  // Only the start of the line counts: FADEE still gives Fade and a leading space matches nothing.
  // MOUSE OFF and CLEAR are told apart from MOUSE and CLR.
  const std::pair<std::string, std::optional<CommandKind>> kCases[] = {
      {"FADEE 05", CommandKind::Fade},      {"ATTENTION", CommandKind::At},
      {"MOUSE OFF", CommandKind::MouseOff}, {"MOUSE", std::nullopt},
      {" FADE 05", std::nullopt},           {"REM x", std::nullopt},
      {"CLEAR 1", CommandKind::Clear},      {"CLR 1,2", CommandKind::Clr},
  };
  for (const auto& [line, kind] : kCases) EXPECT_EQ(MatchCommand(line), kind) << line;
}

// The columns each argument comes from, for the checker's messages; the values themselves are
// the interpreter's tests' business.
TEST(ReadCommand, SaysWhichColumnsEachArgumentCameFrom) {
  struct Case {
    std::string line;
    int16_t number;
    Columns number_columns;
    Columns other;  // the text's, the word's or the second number's
  };
  // {0,-1} marks an argument the command lacks. FADE reads columns 7–8 only, so FADE 12 gives 2
  // and FADE  123 gives 12. DELAY ends at column 5, which leaves the empty range {7,5}.
  const Case kCases[] = {
      {"FADE 12", 2, {7, 7}, {0, -1}},
      {"FADE  123", 12, {7, 8}, {0, -1}},
      {"CLR 2, 15", 2, {4, 5}, {7, 8}},
      {"COLOR 114,0", 14, {8, 9}, {11, 11}},
      {"LOAD PIC.PCX 3", 3, {14, 14}, {6, 12}},
      {"PRINT \"Hi\"", 0, {0, -1}, {8, 9}},
      {"LOCATE LEFT, TOP", 0, {0, -1}, {14, 16}},
      {"DELAY", 0, {7, 5}, {0, -1}},
  };
  for (const Case& c : kCases) {
    // Each case line must match a command, since the optional is dereferenced without a check.
    const ScriptCommand command = ReadCommand(*MatchCommand(c.line), c.line);
    EXPECT_EQ(command.number, c.number) << c.line;
    EXPECT_EQ(command.number_columns.first, c.number_columns.first) << c.line;
    EXPECT_EQ(command.number_columns.last, c.number_columns.last) << c.line;
    // LOCATE keeps its second word, LOAD and PRINT keep their text, and the rest keep their second
    // number.
    const Columns other = command.kind == CommandKind::Locate ? command.word_columns
                          : command.kind == CommandKind::Load || command.kind == CommandKind::Print
                              ? command.text_columns
                              : command.second_columns;
    EXPECT_EQ(other.first, c.other.first) << c.line;
    EXPECT_EQ(other.last, c.other.last) << c.line;
  }
}

}  // namespace
}  // namespace vortelle::runner
