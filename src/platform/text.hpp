#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace vortelle::platform {

// Text helpers in the PC's terms: the DOS file system, the script and the keyboard compare and
// fold letters in ASCII only; bytes from 80h up are characters of code page 437 and stay as they
// are.

constexpr char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string AsciiUpper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = AsciiUpper(c);
  return upper;
}

constexpr bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiUpper(x) == AsciiUpper(y);
         });
}

// How many slips of spelling lie between two words, case aside: letters added, dropped or
// changed, and two neighbours swapped, each one (the optimal string alignment distance). Each
// word is cut to its first 24 characters first, which bounds the work whatever a script holds.
inline size_t SpellingDistance(std::string_view a, std::string_view b) {
  constexpr size_t kLongestComparedWord = 24;
  const std::string x = AsciiUpper(a.substr(0, kLongestComparedWord));
  const std::string y = AsciiUpper(b.substr(0, kLongestComparedWord));
  std::vector<std::vector<size_t>> d(x.size() + 1, std::vector<size_t>(y.size() + 1));
  for (size_t i = 0; i <= x.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= y.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= x.size(); ++i) {
    for (size_t j = 1; j <= y.size(); ++j) {
      const size_t change = x[i - 1] == y[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      if (i > 1 && j > 1 && x[i - 1] == y[j - 2] && x[i - 2] == y[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[x.size()][y.size()];
}

// Whether the text holds an ASCII control character (00h to 1Fh, or 7Fh): no name of a file
// should, since it shows as something else in every listing and message.
inline bool HasControlCharacters(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char ch) {
    auto c = static_cast<unsigned char>(ch);
    return c < 0x20 || c == 0x7F;
  });
}

// The text with every byte outside the printable ASCII range (20h to 7Eh) written as \xNN, so
// that a line of a script shows as one line of plain text whatever it holds.
inline std::string EscapeUnprintable(std::string_view text) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  escaped.reserve(text.size());
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c > 0x7E) {
      escaped += "\\x";
      escaped += kHex[c >> 4];
      escaped += kHex[c & 0x0F];
    } else {
      escaped += ch;
    }
  }
  return escaped;
}

}  // namespace vortelle::platform
