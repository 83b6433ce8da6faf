#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vortelle::hosts {

// PC keyboard scan codes that the BIOS returns after a 0 for the keys without a character.
enum class ScanCode : uint8_t {
  BackTab = 0x0F,  // Shift+Tab
  F1 = 0x3B,       // F1 to F10 are 3Bh to 44h
  Home = 0x47,
  Up = 0x48,
  PageUp = 0x49,
  Left = 0x4B,
  Right = 0x4D,
  End = 0x4F,
  Down = 0x50,
  PageDown = 0x51,
  Insert = 0x52,
  Delete = 0x53,
  F11 = 0x85,  // never sent: the window and the page keep F11 for full screen
  F12 = 0x86,
};

// The key string of an extended key: code 0 followed by its scan code.
std::string ExtendedKey(ScanCode code);
// F1 to F12 (n = 1 to 12) as extended keys; empty for any other n.
std::string FunctionKey(int n);

// Text typed on the desktop or in a page (UTF-8, usually one character) as characters of code
// page 437, the character set of the PC, one keystroke each: ASCII stays as it is, accented
// letters and the symbols of the upper half map to their code, anything else becomes '?', so that
// no key press is lost. Control characters give nothing: they come with the keys that make them.
std::string KeyStringForText(std::string_view utf8);

}  // namespace vortelle::hosts
