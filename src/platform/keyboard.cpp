#include "platform/keyboard.hpp"

#include <array>
#include <cstdint>

#include "platform/text.hpp"

namespace vortelle::platform {

namespace {

struct NamedKey {
  std::string_view name;
  uint8_t code;        // the character, or 0 for an extended key
  ScanCode scan = {};  // the scan code of an extended key
};

// The arrow keys are UP, DOWN, ARROWLEFT and ARROWRIGHT: LEFT and RIGHT name mouse buttons in
// scripted input.
constexpr std::array<NamedKey, 32> kNamedKeys = {{
    {"ENTER", '\r'},
    {"RETURN", '\r'},
    {"ESC", 27},
    {"ESCAPE", 27},
    {"SPACE", ' '},
    {"TAB", '\t'},
    {"BACKSPACE", '\b'},
    {"COMMA", ','},
    {"UP", 0, ScanCode::Up},
    {"ARROWUP", 0, ScanCode::Up},
    {"DOWN", 0, ScanCode::Down},
    {"ARROWDOWN", 0, ScanCode::Down},
    {"ARROWLEFT", 0, ScanCode::Left},
    {"ARROWRIGHT", 0, ScanCode::Right},
    {"HOME", 0, ScanCode::Home},
    {"END", 0, ScanCode::End},
    {"PGUP", 0, ScanCode::PageUp},
    {"PGDN", 0, ScanCode::PageDown},
    {"INS", 0, ScanCode::Insert},
    {"DEL", 0, ScanCode::Delete},
    {"F1", 0, ScanCode::F1},
    {"F2", 0, ScanCode::F2},
    {"F3", 0, ScanCode::F3},
    {"F4", 0, ScanCode::F4},
    {"F5", 0, ScanCode::F5},
    {"F6", 0, ScanCode::F6},
    {"F7", 0, ScanCode::F7},
    {"F8", 0, ScanCode::F8},
    {"F9", 0, ScanCode::F9},
    {"F10", 0, ScanCode::F10},
    {"F11", 0, ScanCode::F11},
    {"F12", 0, ScanCode::F12},
}};

}  // namespace

std::optional<std::string> KeyStringFromName(std::string_view name) {
  if (name.size() == 1) {
    auto c = static_cast<unsigned char>(name[0]);
    if (c < 0x20 || c > 0x7E) return std::nullopt;
    return std::string(1, name[0]);
  }
  for (const NamedKey& key : kNamedKeys) {
    if (!EqualsIgnoringAsciiCase(name, key.name)) continue;
    if (key.code != 0) return std::string(1, static_cast<char>(key.code));
    return ExtendedKey(key.scan);
  }
  return std::nullopt;
}

}  // namespace vortelle::platform
