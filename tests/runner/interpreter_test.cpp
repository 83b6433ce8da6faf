/*
 * Checks the line interpreter one script line at a time: how FoldLine folds case, how keywords are
 * told apart by their leading characters, which character positions COLOR, AT, SIZE, BORDER,
 * LOCATE and FPRNT read their values from, and which errors short lines and oversized numbers
 * raise. The Lines helper builds a show in its after-start-up state without playing anything. Each
 * Run then stores the raw and folded line and calls ExecuteLine, so a case reads the effect
 * straight from the show's settings and screen words. DescribeLine is checked last, for escaped
 * bytes and for cutting long lines.
 */
#include "runner/interpreter.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "runner/show.hpp"
#include "runner/show_fixture.hpp"
#include "show/show_errors.hpp"
#include "support/test_machine.hpp"
#include "text/proportional_text.hpp"

namespace vortelle::runner {
namespace {

using namespace std::string_literals;

// A show as start-up leaves it, without running start-up, so that one line at a time can be
// run and its effect read from the settings.
struct Lines {
  // Sets up what start-up would: the start-up screen words, one font slot and the slots built on
  // the test machine. No splash screen or script is played.
  Lines() {
    show.screen = testing::ScreenAfterStartUp();
    show.fonts.slots.resize(1);
    show.slots.emplace(t.machine);
  }
  // Both the raw and the folded form are set before ExecuteLine, because commands read from the
  // folded line. The result is false for blank lines, remarks, lines too short for any keyword and
  // lines whose keyword does not start in the first character.
  bool Run(std::string_view raw) {
    show.raw_line = raw;
    show.line = FoldLine(raw);
    return ExecuteLine(show);
  }
  // t must stay declared before show, because show is built from t.machine and members are
  // initialised in declaration order.
  testing::TestMachine t;
  Show show{t.machine, ""};
};

// Each double quote flips between folding and keeping, so text after an unmatched quote keeps its
// case. Bytes outside plain ASCII letters, such as 0xE9, are left as they are.
TEST(FoldLine, UpperCasesOutsideQuotesOnly) {
  const std::pair<std::string, std::string> kCases[] = {
      {"print \"Hello\" now", "PRINT \"Hello\" NOW"},
      {"a \"b\" c \"d", "A \"b\" C \"d"},  // after an odd quote everything stays as written
      {"x\"y\"z\"w\"v", "X\"y\"Z\"w\"V"},
      {"caf\xE9 {}~ 1a", "CAF\xE9 {}~ 1A"},
      {"\"", "\""},
      {"", ""},
  };
  for (const auto& [line, folded] : kCases) EXPECT_EQ(FoldLine(line), folded) << line;
}

// Only the keyword's leading characters are compared, so "BOLD ONWARDS" acts as BOLD ON and "MOUSE
// ONE" as MOUSE ON. LOOP and "looped" both throw ShowRestart instead of returning.
TEST(Interpreter, RecognisesKeywordsByTheirFirstCharacters) {
  Lines l;
  EXPECT_FALSE(l.Run(""));
  EXPECT_FALSE(l.Run(" BOLD OFF"));  // the keyword must begin in the first character
  EXPECT_FALSE(l.Run("REM title"));
  EXPECT_FALSE(l.Run("BOLD"));  // shorter than any keyword it could be
  EXPECT_TRUE(l.Run("bold off"));
  EXPECT_EQ(l.show.screen[show::ScreenWord::BoldOn], 0);
  EXPECT_TRUE(l.Run("BOLD ONWARDS"));  // what follows the compared characters plays no part
  EXPECT_EQ(l.show.screen[show::ScreenWord::BoldOn], -1);
  EXPECT_TRUE(l.Run("ITALICS ON"));
  EXPECT_EQ(l.show.screen[show::ScreenWord::SlantAngle], 45);
  EXPECT_TRUE(l.Run("ITALICS OFF"));
  EXPECT_EQ(l.show.screen[show::ScreenWord::SlantAngle], 90);
  EXPECT_TRUE(l.Run("MOUSE OFF"));
  EXPECT_EQ(l.show.settings.MouseOn, 0);
  EXPECT_TRUE(l.Run("MOUSE ONE"));
  EXPECT_EQ(l.show.settings.MouseOn, -1);
  EXPECT_THROW(l.Run("LOOP"), show::ShowRestart);
  EXPECT_THROW(l.Run("looped"), show::ShowRestart);
}

struct PairCase {
  std::string line;
  int16_t first;
  int16_t second;
};

// The first value is read from just the two characters before the comma. So "COLOR 114,4" reads
// "14", "AT 123,4" reads "23", and an empty first piece reads 0. The value after the comma is read
// whole, which is why 200, &HF (15) and -2 all come through.
TEST(Interpreter, ColorAndAtReadTwoCharactersBeforeTheComma) {
  const PairCase kCases[] = {
      {"COLOR 14,4", 14, 4}, {"COLOR 114,4", 14, 4},  {"COLOR 114,1", 14, 1},
      {"COLOR 3, 7", 3, 7},  {"COLOR 1,200", 1, 200}, {"COLOR,5", 0, 5},
      {"color 2,3 x", 2, 3}, {"COLOR 7,&HF", 7, 15},  {"COLOR -1,-2", -1, -2},
  };
  for (const PairCase& c : kCases) {
    Lines l;
    l.Run(c.line);
    EXPECT_EQ(l.show.settings.TextColour, c.first) << c.line;
    EXPECT_EQ(l.show.settings.BackColour, c.second) << c.line;
  }
  const PairCase kAtCases[] = {
      {"AT 5,10", 5, 10},  {"AT 3, 7", 3, 7}, {"AT 12,40", 12, 40},
      {"AT 123,4", 23, 4}, {"AT,9", 0, 9},
  };
  for (const PairCase& c : kAtCases) {
    Lines l;
    l.Run(c.line);
    EXPECT_EQ(l.show.settings.AtRow, c.first) << c.line;
    EXPECT_EQ(l.show.settings.AtColumn, c.second) << c.line;
  }
}

// SIZE reads from the sixth character to the line end as a real number. Blanks inside it are
// skipped ("1 . 5" is 1.5), and "SIZEX3" gives 3 because the 3 sits in the sixth place. A zero or
// unreadable number becomes 1.
TEST(Interpreter, SizeKeepsTheRealAndTurnsZeroIntoOne) {
  const std::pair<std::string, double> kCases[] = {
      {"SIZE 0", 1.0},   {"SIZE x", 1.0},     {"SIZE ", 1.0},      {"SIZE -2", -2.0},
      {"SIZE 1.5", 1.5}, {"SIZE 2.25", 2.25}, {"SIZE 1 . 5", 1.5}, {"SIZEX3", 3.0},
  };
  for (const auto& [line, size] : kCases) {
    Lines l;
    l.show.settings.TextSize = 7.0;
    l.Run(line);
    EXPECT_DOUBLE_EQ(l.show.settings.TextSize, size) << line;
  }
}

// Only the two characters after "BORDER " count, so "BORDER 100" reads 10. The result is held
// between 0 and 15: 20 becomes 15 and -3 becomes 0.
TEST(Interpreter, BorderClampsItsTwoCharacters) {
  const std::pair<std::string, int16_t> kCases[] = {
      {"BORDER 9", 9}, {"BORDER 20", 15}, {"BORDER -3", 0}, {"BORDER 100", 10}, {"BORDER", 0},
  };
  for (const auto& [line, colour] : kCases) {
    Lines l;
    l.Run(line);
    EXPECT_EQ(l.show.settings.BorderColour, colour) << line;
  }
}

// AlignWordH runs from the eighth character up to the comma. AlignWordV runs from just after the
// comma to the line end, dropping one blank only. Both keep the folded case.
TEST(Interpreter, LocateStoresTheWordsAsWritten) {
  struct Case {
    std::string line, h, v;
  };
  const Case kCases[] = {
      {"LOCATE LEFT,TOP", "LEFT", "TOP"},
      {"LOCATE LEFT, TOP", "LEFT", "TOP"},   // one blank after the comma goes
      {"LOCATE LEFT ,TOP", "LEFT ", "TOP"},  // nothing else is trimmed
      {"LOCATE RIGHT,  BOTTOM", "RIGHT", " BOTTOM"},
      {"LOCATE ,MIDDLE", "", "MIDDLE"},  // the comma as the 8th character
      {"locate middle,\"x\"", "MIDDLE", "\"x\""},
      {"LOCATE LEFT,", "LEFT", ""},
  };
  for (const Case& c : kCases) {
    Lines l;
    l.Run(c.line);
    EXPECT_EQ(l.show.settings.AlignWordH, c.h) << c.line;
    EXPECT_EQ(l.show.settings.AlignWordV, c.v) << c.line;
  }
}

// The lambda measures with the show's own screen words and fonts, so the expected positions follow
// whatever width the fixture's font gives.
TEST(Interpreter, FprntPlacesTextByTheAlignmentWords) {
  Lines l;
  auto width = [&l](std::string_view text) {
    return text::MeasureText(l.show.screen, l.show.fonts, text);
  };
  l.Run("FPRNT \"x\"");  // before any LOCATE
  EXPECT_EQ(l.show.settings.TextX, 0);
  EXPECT_EQ(l.show.settings.TextY, 0);

  l.Run("LOCATE RIGHT,BOTTOM");
  l.Run("FPRNT \"Hello\"");
  // RIGHT puts the text's right edge 8 pixels in from the 640-pixel width, and BOTTOM puts the
  // text at row 330.
  EXPECT_EQ(l.show.settings.TextX, 640 - width("Hello") - 8);
  EXPECT_EQ(l.show.settings.TextY, 330);

  l.Run("LOCATE MIDDLE,MIDDLE");
  l.Run("FPRNT \"Hi!\"");
  // MIDDLE halves the free width and rounds to the nearest pixel, and puts the text at row 165,
  // half of 330.
  EXPECT_EQ(l.show.settings.TextX, std::nearbyint((640 - width("Hi!")) / 2.0));
  EXPECT_EQ(l.show.settings.TextY, 165);

  l.Run("LOCATE LEFT,TOP");
  l.Run("FPRNT \"x\"");
  EXPECT_EQ(l.show.settings.TextX, 8);
  EXPECT_EQ(l.show.settings.TextY, 8);

  // Words that match nothing keep the last placement, as does the KALID running value.
  l.Run("LOCATE LEFT ,BOTTOM ");
  // These odd values are set first so that a LOCATE whose words match nothing can be seen to leave
  // the placement untouched.
  l.show.settings.TextX = -120;
  l.show.settings.TextY = 77;
  l.Run("FPRNT \"x\"");
  EXPECT_EQ(l.show.settings.TextX, -120);
  EXPECT_EQ(l.show.settings.TextY, 77);
}

// Each line ends before the character its value is read from; "PRINT \"" is only seven characters,
// for example. Each one must raise the Illegal function call fatal error.
TEST(Interpreter, LinesTooShortForTheirPositionsAreIllegalFunctionCalls) {
  for (std::string line : {"COLOR 14", "AT 5", "ATTENTION", "LOCATE LEFT", "LOCATE,TOP", "PRINT \"",
                           "FPRNT x", "PRINT", "SIZE"}) {
    Lines l;
    try {
      l.Run(line);
      ADD_FAILURE() << line << " ran";
    } catch (const show::FatalError& error) {
      EXPECT_EQ(error.message(), show::kIllegalFunctionCall) << line;
    }
  }
  Lines l;
  EXPECT_NO_THROW(l.Run("PRINT \"\""));  // exactly 8 characters: an empty text
  EXPECT_NO_THROW(l.Run("FPRNT \"\""));
  EXPECT_NO_THROW(l.Run("LOCATE ,"));
}

// "LOAD PIC1.PCX" has no blank after the name and raises ScriptErrorReport. "LOADING X 0" passes,
// because only the keyword's characters are compared.
TEST(Interpreter, LoadNeedsABlankAfterTheName) {
  for (std::string line : {"LOAD PIC1.PCX", "LOAD", "LOAD ", "load pic1.pcx"}) {
    Lines l;
    EXPECT_THROW(l.Run(line), show::ScriptErrorReport) << line;
  }
  for (std::string line : {"LOAD PIC1.PCX ", "LOAD PIC1.PCX 0", "LOAD  0", "LOADING X 0"}) {
    Lines l;
    EXPECT_NO_THROW(l.Run(line)) << line;
  }
}

// Every value read as a 16-bit integer fails outside -32768..32767. SIZE's real number also fails
// with 1E999, and all of these give kOverflow.
TEST(Interpreter, NumbersBeyondSixteenBitsOverflow) {
  for (std::string line : {"SEND 100000", "CLEAR 40000", "KALID 99999", "AT 1,32768",
                           "COLOR 1,-40000", "LOAD X.PCX 70000", "SIZE 1E999"}) {
    Lines l;
    try {
      l.Run(line);
      ADD_FAILURE() << line << " ran";
    } catch (const show::FatalError& error) {
      EXPECT_EQ(error.message(), show::kOverflow) << line;
    }
  }
}

// Control and high bytes come out as upper-case \xNN. A 5000-byte line is cut to under 200
// characters and ends with "...".
TEST(Interpreter, DescribeLineShowsBytesSafely) {
  EXPECT_EQ(DescribeLine("SHOW.SPT", 3, "COLOR 14"), "SHOW.SPT, line 3: COLOR 14");
  EXPECT_EQ(DescribeLine("A", 1, "X\0\xFF\t"s), "A, line 1: X\\x00\\xFF\\x09");
  std::string long_line(5000, 'y');
  std::string described = DescribeLine("A", 9, long_line);
  EXPECT_LT(described.size(), 200u);
  EXPECT_TRUE(described.ends_with("..."));
}

}  // namespace
}  // namespace vortelle::runner
