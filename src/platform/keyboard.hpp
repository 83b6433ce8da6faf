#pragma once

#include <cstddef>
#include <deque>
#include <string>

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

}  // namespace vortelle::platform
