#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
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

constexpr bool IsPrintableAscii(unsigned char c) { return c >= 0x20 && c <= 0x7E; }

// Appends the byte as \xNN, in capitals.
inline void AppendHexEscape(std::string& text, unsigned char c) {
  constexpr char kHex[] = "0123456789ABCDEF";
  text += "\\x";
  text += kHex[c >> 4];
  text += kHex[c & 0x0F];
}

// The text with every byte outside the printable ASCII range (20h to 7Eh) written as \xNN, so
// that a line of a script or a name shows as one line of plain text whatever it holds, and no
// byte of it can be taken by a terminal as a control code or the start of an escape sequence.
inline std::string EscapeUnprintable(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if (IsPrintableAscii(c)) {
      escaped += ch;
    } else {
      AppendHexEscape(escaped, c);
    }
  }
  return escaped;
}

// The characters codes 80h to FFh of code page 437 show, the PC's character set, as Unicode
// code points.
inline constexpr std::array<char16_t, 128> kCodePage437UpperHalf = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Appends a code point of the Basic Multilingual Plane in UTF-8.
inline void AppendUtf8(std::string& text, char16_t code_point) {
  if (code_point < 0x80) {
    text += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    text += static_cast<char>(0xC0 | (code_point >> 6));
    text += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    text += static_cast<char>(0xE0 | (code_point >> 12));
    text += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

// What the PC's text screen shows, for a terminal that reads UTF-8: printable ASCII as it is,
// codes 80h to FEh as the characters of code page 437 they show, and the rest as \xNN: the
// control codes 00h to 1Fh and 7Fh, which a terminal would obey, and FFh, a blank that would
// pass for a space.
inline std::string TextScreenForTerminal(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if (IsPrintableAscii(c)) {
      shown += ch;
    } else if (c >= 0x80 && c != 0xFF) {
      AppendUtf8(shown, kCodePage437UpperHalf[c - 0x80]);
    } else {
      AppendHexEscape(shown, c);
    }
  }
  return shown;
}

// How many bytes from `at` make one printable character in UTF-8: 1 for printable ASCII, 2 to 4
// for a well-formed sequence of a character above 9Fh; 0 for anything a terminal could take
// for a control (00h to 1Fh, 7Fh, and the controls 80h to 9Fh in their UTF-8 form) and for a
// byte that is not part of a well-formed sequence (overlong, a surrogate, beyond 10FFFFh, cut
// short).
inline size_t PrintableUtf8Length(std::string_view text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return IsPrintableAscii(lead) ? 1 : 0;
  size_t length = 0;
  char32_t code_point = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code_point = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code_point = lead & 0x07;
  } else {
    return 0;
  }
  if (text.size() - at < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code_point = code_point << 6 | (byte(at + i) & 0x3F);
  }
  constexpr std::array<char32_t, 5> kSmallest = {0, 0, 0x80, 0x800, 0x10000};
  const bool well_formed = code_point >= kSmallest[length] && code_point <= 0x10FFFF &&
                           (code_point < 0xD800 || code_point > 0xDFFF);
  return well_formed && code_point > 0x9F ? length : 0;
}

// Text for a terminal that reads UTF-8, such as a script written in a modern editor: printable
// characters as they are, every other byte (controls, bytes outside well-formed UTF-8) as \xNN.
inline std::string EscapeForUtf8Terminal(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const size_t length = PrintableUtf8Length(text, i);
    if (length == 0) {
      AppendHexEscape(shown, static_cast<unsigned char>(text[i]));
      ++i;
    } else {
      shown.append(text.substr(i, length));
      i += length;
    }
  }
  return shown;
}

}  // namespace vortelle::platform
