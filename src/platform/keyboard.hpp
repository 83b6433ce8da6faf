#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace vortelle::platform {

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
