/*
 * Words the pieces of a finding: quoted script text cut and escaped, column ranges, counted nouns,
 * sizes without trailing zeros, and whether a near word may be suggested.
 */
#include "check/wording.hpp"

#include "platform/text.hpp"

namespace vortelle::check {

std::string Quoted(std::string_view text) {
  // Built by appending: g++ 12 at -O3 misreads "`" + string as an overlapping copy.
  std::string shown(1, '`');
  shown += platform::EscapeForUtf8Terminal(text.substr(0, kShownLineBytes));
  // A cut is marked, so 250 bytes show as 200 bytes followed by "...".
  if (text.size() > kShownLineBytes) shown += "...";
  return shown + "`";
}

std::string ColumnRange(int first, int last) {
  if (first == last) return "column " + std::to_string(first);
  if (last == first + 1) {
    return "columns " + std::to_string(first) + " and " + std::to_string(last);
  }
  return "columns " + std::to_string(first) + " to " + std::to_string(last);
}

std::string Plural(int64_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

std::string SizeText(double size) {
  std::string number = std::to_string(size);
  // std::to_string writes six decimals: 1.500000 trims to 1.5, and 3.000000 trims to "3." before
  // its dot goes.
  number.erase(number.find_last_not_of('0') + 1);
  if (!number.empty() && number.back() == '.') number.pop_back();
  return number;
}

bool CloseEnough(size_t distance, std::string_view word) {
  // The distance must stay below the word's length, so a two-letter word two edits away is never
  // suggested.
  return distance <= 2 && distance < word.size();
}

}  // namespace vortelle::check
