#include "runner/number_reader.hpp"

#include <cmath>
#include <cstdlib>
#include <string>

#include "show/show_errors.hpp"

namespace vortelle::runner {

std::string_view Piece(std::string_view line, int first, int last) {
  if (first < 1) first = 1;
  if (last < first || static_cast<size_t>(first) > line.size()) return {};
  size_t start = static_cast<size_t>(first) - 1;
  size_t length = static_cast<size_t>(last) - static_cast<size_t>(first) + 1;
  return line.substr(start, length);
}

std::string_view PieceFrom(std::string_view line, int first) {
  if (first < 1) first = 1;
  if (static_cast<size_t>(first) > line.size()) return {};
  return line.substr(static_cast<size_t>(first) - 1);
}

namespace {

bool IsSkipped(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

[[noreturn]] void Overflow() { throw show::FatalError(show::kOverflow); }

// "&H" and "&O" integers, as BASIC reads them: a value that fits 16 bits is a 16-bit integer
// (&HFFFF is -1), a larger one a 32-bit integer (&H10000 is 65536); beyond 32 bits it overflows.
double ReadRadix(std::string_view text, int radix) {
  uint64_t value = 0;
  for (char c : text) {
    int digit;
    if (IsDigit(c)) {
      digit = c - '0';
    } else if (radix == 16 && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else if (radix == 16 && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else {
      break;
    }
    if (digit >= radix) break;
    value = value * static_cast<uint64_t>(radix) + static_cast<uint64_t>(digit);
    if (value > 0xFFFFFFFFull) Overflow();
  }
  if (value <= 0xFFFF) {
    return static_cast<double>(static_cast<int16_t>(static_cast<uint16_t>(value)));
  }
  return static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(value)));
}

}  // namespace

double ReadNumber(std::string_view piece) {
  size_t i = 0;
  while (i < piece.size() && IsSkipped(piece[i])) ++i;
  std::string_view rest = piece.substr(i);
  // Only the capital markers count: the line is folded outside quotes, so a lower-case letter
  // can only come from inside a quoted text, and there it is no part of a number.
  if (rest.size() >= 2 && rest[0] == '&') {
    if (rest[1] == 'H') return ReadRadix(rest.substr(2), 16);
    if (rest[1] == 'O') return ReadRadix(rest.substr(2), 8);
    if (IsDigit(rest[1])) return ReadRadix(rest.substr(1), 8);
  }

  // Gather the characters of a decimal number, skipping blanks between them, into a form that
  // strtod reads with correct rounding. The program never changes the C locale, so strtod's
  // decimal point is always '.'.
  std::string text;
  enum class Stage { Sign, Mantissa, ExponentSign, Exponent } stage = Stage::Sign;
  bool point = false;
  bool mantissa_digits = false;
  for (; i < piece.size(); ++i) {
    char c = piece[i];
    if (IsSkipped(c)) continue;
    if (stage == Stage::Sign && (c == '+' || c == '-')) {
      text.push_back(c);
      stage = Stage::Mantissa;
    } else if ((stage == Stage::Sign || stage == Stage::Mantissa) && IsDigit(c)) {
      text.push_back(c);
      mantissa_digits = true;
      stage = Stage::Mantissa;
    } else if ((stage == Stage::Sign || stage == Stage::Mantissa) && c == '.' && !point) {
      text.push_back(c);
      point = true;
      stage = Stage::Mantissa;
    } else if (stage == Stage::Mantissa && (c == 'E' || c == 'D')) {
      if (!mantissa_digits) break;
      text.push_back('E');
      stage = Stage::ExponentSign;
    } else if (stage == Stage::ExponentSign && (c == '+' || c == '-')) {
      text.push_back(c);
      stage = Stage::Exponent;
    } else if ((stage == Stage::ExponentSign || stage == Stage::Exponent) && IsDigit(c)) {
      text.push_back(c);
      stage = Stage::Exponent;
    } else {
      break;
    }
  }
  if (!mantissa_digits) return 0.0;
  // An exponent marker without digits counts as exponent 0.
  if (stage == Stage::ExponentSign || (stage == Stage::Exponent && !IsDigit(text.back()))) {
    text.push_back('0');
  }
  double value = std::strtod(text.c_str(), nullptr);
  // Too small a number reads as 0 (strtod gives 0 or a denormal); too large a one overflows.
  if (std::isinf(value)) Overflow();
  return value;
}

int16_t ReadRounded(std::string_view piece) {
  // The default rounding mode of the floating-point unit rounds halves to even.
  double rounded = std::nearbyint(ReadNumber(piece));
  if (rounded < -32768.0 || rounded > 32767.0) Overflow();
  return static_cast<int16_t>(rounded);
}

}  // namespace vortelle::runner
