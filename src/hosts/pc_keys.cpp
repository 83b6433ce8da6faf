/*
 * Turns typed text into key strings of PC characters. A hand-written UTF-8 decoder yields code
 * points, control characters are dropped, and each remaining code point is looked up in two code
 * page 437 tables, giving one byte per character. FunctionKey maps F1 to F12 through the
 * keyboard's scan codes.
 */
#include "hosts/pc_keys.hpp"

#include <array>

#include "platform/keyboard.hpp"

namespace vortelle::hosts {

namespace {

// Code page 437 codes 80h to AFh and E0h to FFh, as Unicode code points; the box-drawing block
// B0h to DFh cannot be typed and is left out.
constexpr std::array<char32_t, 48> kUpperHalf80 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
};
constexpr std::array<char32_t, 32> kUpperHalfE0 = {
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9,
    0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321,
    0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

char CodePage437(char32_t code_point) {
  // Printable ASCII, 20h to 7Eh, keeps its own code.
  if (code_point >= 0x20 && code_point < 0x7F) return static_cast<char>(code_point);
  // Index i gives code 80h + i. For example, U+00E9 sits at index 2 and gives 82h.
  for (size_t i = 0; i < kUpperHalf80.size(); ++i) {
    if (kUpperHalf80[i] == code_point) return static_cast<char>(0x80 + i);
  }
  for (size_t i = 0; i < kUpperHalfE0.size(); ++i) {
    if (kUpperHalfE0[i] == code_point) return static_cast<char>(0xE0 + i);
  }
  // No match, which includes the box-drawing characters, gives '?'.
  return '?';
}

}  // namespace

using platform::ExtendedKey;
using platform::ScanCode;

std::string FunctionKey(int n) {
  // This relies on F1 to F10 being consecutive in ScanCode; F11 and F12 are named one by one.
  if (n >= 1 && n <= 10)
    return ExtendedKey(static_cast<ScanCode>(static_cast<int>(ScanCode::F1) + n - 1));
  if (n == 11) return ExtendedKey(ScanCode::F11);
  if (n == 12) return ExtendedKey(ScanCode::F12);
  return {};
}

std::string KeyStringForText(std::string_view utf8) {
  std::string keys;
  size_t i = 0;
  while (i < utf8.size()) {
    auto byte = static_cast<unsigned char>(utf8[i]);
    char32_t code_point = 0;
    size_t length = 1;
    if (byte < 0x80) {
      code_point = byte;
    } else if ((byte & 0xE0) == 0xC0) {
      code_point = byte & 0x1F;
      length = 2;
    } else if ((byte & 0xF0) == 0xE0) {
      code_point = byte & 0x0F;
      length = 3;
    } else if ((byte & 0xF8) == 0xF0) {
      code_point = byte & 0x07;
      length = 4;
    } else {
      // A stray continuation byte or an invalid lead byte consumes one byte and becomes U+FFFD,
      // which turns into '?'.
      code_point = 0xFFFD;
    }
    for (size_t k = 1; k < length; ++k) {
      // A missing or wrong continuation byte ends the sequence early and consumes only the k bytes
      // read, so the byte that broke it is decoded afresh. For example, C3h followed by 'A' gives
      // '?' then 'A'.
      if (i + k >= utf8.size() || (static_cast<unsigned char>(utf8[i + k]) & 0xC0) != 0x80) {
        code_point = 0xFFFD;
        length = k;
        break;
      }
      code_point = code_point << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    i += length;
    // Control characters come through KeyStringForKey, never as text.
    if (code_point < 0x20 || code_point == 0x7F) continue;
    keys.push_back(CodePage437(code_point));
  }
  return keys;
}

}  // namespace vortelle::hosts
