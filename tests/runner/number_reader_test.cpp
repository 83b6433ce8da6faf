#include "runner/number_reader.hpp"

#include <gtest/gtest.h>

#include <string>

#include "show/rounding.hpp"
#include "show/show_errors.hpp"

namespace vortelle::runner {
namespace {

struct NumberCase {
  std::string piece;
  double value;
};

TEST(NumberReader, ReadsEveryForm) {
  const NumberCase kCases[] = {
      {"", 0},
      {"abc", 0},
      {"5", 5},
      {"  5", 5},
      {"1 2", 12},   // blanks inside the number are skipped
      {"\t7\n", 7},  // so are tabs and line feeds
      {"+3", 3},
      {"- 4", -4},
      {"--4", 0},    // a second sign cannot continue the number
      {"12AB", 12},  // reading stops at the first other character
      {"1.5", 1.5},
      {".5", 0.5},
      {"1.2.3", 1.2},  // at most one point
      {"1E2", 100},
      {"1D2", 100},  // D exponents
      {"2.5E-1", 0.25},
      {"1 E 2", 100},
      {"1E", 1},  // an exponent marker without digits
      {"1E+", 1},
      {"E5", 0},
      {"1E-400", 0},  // too small reads as zero
      {"&H10", 16},
      {"&HFF", 255},
      {"&HFFFF", -1},      // four hexadecimal digits are a 16-bit integer
      {"&H10000", 65536},  // more, a 32-bit one
      {"&O17", 15},
      {"&17", 15},
      {"&8", 0},  // 8 is no octal digit
      {"&H", 0},
      {"&H 10", 0},  // no blanks are skipped in the & forms
      {"& H10", 0},
      {" &H1F", 31},
      // Lower-case markers only reach the reader from inside quotes, where they end the number.
      {"1e2", 1},
      {"1d2", 1},
      {"&h1F", 0},
      {"&o17", 0},
  };
  for (const NumberCase& c : kCases) {
    EXPECT_DOUBLE_EQ(ReadNumber(c.piece), c.value) << "piece '" << c.piece << "'";
  }
}

TEST(NumberReader, RoundsHalvesToEven) {
  const std::pair<std::string, int16_t> kCases[] = {
      {"2.5", 2},  {"3.5", 4},         {"-0.5", 0},        {"-1.5", -2},   {"0.49", 0},
      {"1.51", 2}, {"32767.4", 32767}, {"-32768", -32768}, {"&HFFFF", -1},
  };
  for (const auto& [piece, value] : kCases) EXPECT_EQ(ReadRounded(piece), value) << piece;
  EXPECT_EQ(show::RoundToInt16(2.5), 2);
  EXPECT_EQ(show::RoundToInt16(1e9), 32767);
  EXPECT_EQ(show::RoundToInt16(-1e9), -32768);
}

TEST(NumberReader, OutOfRangeNumbersOverflow) {
  for (std::string piece : {"32767.5", "40000", "-32769", "&H10000", "123456"}) {
    try {
      ReadRounded(piece);
      ADD_FAILURE() << piece << " did not overflow";
    } catch (const show::FatalError& error) {
      EXPECT_EQ(error.message(), show::kOverflow) << piece;
    }
  }
  EXPECT_THROW(ReadNumber("1E400"), show::FatalError);
  EXPECT_THROW(ReadNumber("&H100000000"), show::FatalError);
  EXPECT_THROW(ReadNumber(std::string(400, '9')), show::FatalError);
}

TEST(NumberReader, PiecesAreCutAtTheLineEnd) {
  EXPECT_EQ(Piece("FADE 5", 7, 8), "");
  EXPECT_EQ(Piece("FADE 05", 7, 8), "5");
  EXPECT_EQ(Piece("FADE  5", 7, 8), "5");
  EXPECT_EQ(Piece("DELAY 120", 7, 8), "12");
  EXPECT_EQ(Piece("ABC", 2, 1), "");
  EXPECT_EQ(PieceFrom("SIZE", 6), "");
  EXPECT_EQ(PieceFrom("SIZE 1.5", 6), "1.5");
}

}  // namespace
}  // namespace vortelle::runner
