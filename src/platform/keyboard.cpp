#include "platform/keyboard.hpp"

#include <array>
#include <cctype>
#include <cstdint>

namespace vortelle::platform {

namespace {

struct NamedKey {
  std::string_view name;
  uint8_t code;      // the character, or 0 for an extended key
  uint8_t scan = 0;  // the scan code of an extended key
};

// The arrow keys are UP, DOWN, ARROWLEFT and ARROWRIGHT: LEFT and RIGHT name mouse buttons in
// scripted input.
constexpr std::array<NamedKey, 32> kNamedKeys = {{
    {"ENTER", '\r'},        {"RETURN", '\r'},        {"ESC", 27},         {"ESCAPE", 27},
    {"SPACE", ' '},         {"TAB", '\t'},           {"BACKSPACE", '\b'}, {"COMMA", ','},
    {"UP", 0, 0x48},        {"ARROWUP", 0, 0x48},    {"DOWN", 0, 0x50},   {"ARROWDOWN", 0, 0x50},
    {"ARROWLEFT", 0, 0x4B}, {"ARROWRIGHT", 0, 0x4D}, {"HOME", 0, 0x47},   {"END", 0, 0x4F},
    {"PGUP", 0, 0x49},      {"PGDN", 0, 0x51},       {"INS", 0, 0x52},    {"DEL", 0, 0x53},
    {"F1", 0, 0x3B},        {"F2", 0, 0x3C},         {"F3", 0, 0x3D},     {"F4", 0, 0x3E},
    {"F5", 0, 0x3F},        {"F6", 0, 0x40},         {"F7", 0, 0x41},     {"F8", 0, 0x42},
    {"F9", 0, 0x43},        {"F10", 0, 0x44},        {"F11", 0, 0x85},    {"F12", 0, 0x86},
}};

bool EqualsUpper(std::string_view text, std::string_view upper) {
  if (text.size() != upper.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(text[i])) != upper[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> KeyStringFromName(std::string_view name) {
  if (name.size() == 1) {
    auto c = static_cast<unsigned char>(name[0]);
    if (c < 0x20 || c > 0x7E) return std::nullopt;
    return std::string(1, name[0]);
  }
  for (const NamedKey& key : kNamedKeys) {
    if (!EqualsUpper(name, key.name)) continue;
    if (key.code != 0) return std::string(1, static_cast<char>(key.code));
    return std::string{'\0', static_cast<char>(key.scan)};
  }
  return std::nullopt;
}

}  // namespace vortelle::platform
