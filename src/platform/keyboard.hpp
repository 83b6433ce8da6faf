#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace vortelle::platform {

// PC keyboard scan codes that the BIOS returns after a 0 for the keys without a character.
enum class ScanCode : uint8_t {
  BackTab = 0x0F,  // Shift+Tab
  F1 = 0x3B,       // F1 to F10 are 3Bh to 44h
  F2 = 0x3C,
  F3 = 0x3D,
  F4 = 0x3E,
  F5 = 0x3F,
  F6 = 0x40,
  F7 = 0x41,
  F8 = 0x42,
  F9 = 0x43,
  F10 = 0x44,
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
  F11 = 0x85,  // the window keeps F11 for full screen; scripted input can send it
  F12 = 0x86,
};

// The key string of an extended key: code 0, then the scan code.
inline std::string ExtendedKey(ScanCode code) { return std::string{'\0', static_cast<char>(code)}; }

// The BIOS keyboard buffer, as key strings: one character for an ordinary key, or code 0
// followed by the scan code for an extended key. Like the BIOS buffer it holds 15 keystrokes and
// drops further ones until the program reads some.
class Keyboard {
 public:
  static constexpr size_t kCapacity = 15;

  // Host side: a keystroke arrives.
  void Push(std::string key) {
    if (key.empty() || buffer_.size() >= kCapacity) return;
    buffer_.push_back(std::move(key));
  }
  // Program side: the next waiting keystroke, or the empty string.
  std::string Poll() {
    if (buffer_.empty()) return {};
    std::string key = std::move(buffer_.front());
    buffer_.pop_front();
    return key;
  }
  size_t Waiting() const { return buffer_.size(); }
  void Clear() { buffer_.clear(); }

 private:
  std::deque<std::string> buffer_;
};

// The key string that a named key gives, for scripted input and the window host: ENTER, ESC,
// SPACE, TAB, BACKSPACE, COMMA, the extended keys UP, DOWN, ARROWLEFT, ARROWRIGHT, HOME, END,
// PGUP, PGDN, INS, DEL, F1 to F12 (code 0 and the scan code), or a single printable character,
// which stands for itself. Names of more than one character are case-insensitive. Nothing for an
// unknown name.
std::optional<std::string> KeyStringFromName(std::string_view name);

}  // namespace vortelle::platform
