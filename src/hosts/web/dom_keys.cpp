#include "hosts/web/dom_keys.hpp"

#include <array>
#include <utility>

#include "hosts/pc_keys.hpp"
#include "platform/keyboard.hpp"

namespace vortelle::hosts {

namespace {

using platform::ExtendedKey;
using platform::ScanCode;

constexpr std::array<std::pair<std::string_view, ScanCode>, 10> kExtendedKeys = {{
    {"ArrowUp", ScanCode::Up},
    {"ArrowDown", ScanCode::Down},
    {"ArrowLeft", ScanCode::Left},
    {"ArrowRight", ScanCode::Right},
    {"Home", ScanCode::Home},
    {"End", ScanCode::End},
    {"PageUp", ScanCode::PageUp},
    {"PageDown", ScanCode::PageDown},
    {"Insert", ScanCode::Insert},
    {"Delete", ScanCode::Delete},
}};

// One character of UTF-8: a key that types something. Named keys are longer ASCII words.
bool IsOneCharacter(std::string_view key) {
  if (key.empty()) return false;
  auto lead = static_cast<unsigned char>(key[0]);
  size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 4;
  return key.size() == length;
}

}  // namespace

std::string KeyStringForDomKey(std::string_view key, DomModifiers modifiers) {
  if (modifiers.meta) return {};
  if (key == "Enter") return modifiers.alt ? std::string() : "\r";
  if (key == "Backspace") return "\b";
  if (key == "Tab") return modifiers.shift ? ExtendedKey(ScanCode::BackTab) : "\t";
  if (key == "Escape") return "\x1B";
  for (const auto& [name, code] : kExtendedKeys) {
    if (key == name) return ExtendedKey(code);
  }
  if (key.size() >= 2 && key[0] == 'F' && key[1] >= '1' && key[1] <= '9') {
    int n = 0;
    for (char c : key.substr(1)) {
      if (c < '0' || c > '9') return {};
      n = n * 10 + (c - '0');
    }
    return n == 11 ? std::string() : FunctionKey(n);
  }
  if (!IsOneCharacter(key)) return {};
  if (modifiers.ctrl && !modifiers.alt) {
    // Ctrl with a letter gives the control codes 1 to 26; Ctrl with anything else is left to the
    // browser (Ctrl+C copies, Ctrl+0 resets the zoom).
    char c = key[0];
    if (c >= 'a' && c <= 'z') return std::string(1, static_cast<char>(c - 'a' + 1));
    if (c >= 'A' && c <= 'Z') return std::string(1, static_cast<char>(c - 'A' + 1));
    return {};
  }
  return KeyStringForText(key);
}

bool IsDomFullscreenToggle(std::string_view key, DomModifiers modifiers) {
  return key == "Enter" && modifiers.alt && !modifiers.ctrl && !modifiers.meta;
}

}  // namespace vortelle::hosts
