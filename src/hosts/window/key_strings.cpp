/*
 * Turns an SDL key press in the window into the bytes the BIOS keyboard buffer would hold, and
 * tells whether a press switches full screen. Keys not matched here give an empty string.
 */
#include "hosts/window/key_strings.hpp"

#include "hosts/pc_keys.hpp"
#include "platform/keyboard.hpp"

namespace vortelle::hosts {

using platform::ExtendedKey;
using platform::ScanCode;

// Checked in order: the fixed keys, then F1 to F10, then Ctrl with a letter. Alt matters only in
// that it stops the Ctrl case.
std::string KeyStringForKey(SDL_Keycode key, Uint16 modifiers) {
  const bool shift = (modifiers & KMOD_SHIFT) != 0;
  const bool ctrl = (modifiers & KMOD_CTRL) != 0;
  const bool alt = (modifiers & KMOD_ALT) != 0;
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return "\r";
    case SDLK_BACKSPACE:
      return "\b";
    case SDLK_TAB:
      return shift ? ExtendedKey(ScanCode::BackTab) : "\t";
    case SDLK_ESCAPE:
      return "\x1B";
    case SDLK_UP:
      return ExtendedKey(ScanCode::Up);
    case SDLK_DOWN:
      return ExtendedKey(ScanCode::Down);
    case SDLK_LEFT:
      return ExtendedKey(ScanCode::Left);
    case SDLK_RIGHT:
      return ExtendedKey(ScanCode::Right);
    case SDLK_HOME:
      return ExtendedKey(ScanCode::Home);
    case SDLK_END:
      return ExtendedKey(ScanCode::End);
    case SDLK_PAGEUP:
      return ExtendedKey(ScanCode::PageUp);
    case SDLK_PAGEDOWN:
      return ExtendedKey(ScanCode::PageDown);
    case SDLK_INSERT:
      return ExtendedKey(ScanCode::Insert);
    case SDLK_DELETE:
      return ExtendedKey(ScanCode::Delete);
    case SDLK_F12:
      return FunctionKey(12);
    default:
      break;
  }
  // F1 to F10 are consecutive SDL keycodes, so SDLK_F3 gives FunctionKey(3). F12 has its own case
  // above, and F11 gives nothing.
  if (key >= SDLK_F1 && key <= SDLK_F10) {
    return FunctionKey(1 + (key - SDLK_F1));
  }
  // Ctrl with a letter gives the control codes 1 to 26; the desktop sends no text for these.
  if (ctrl && !alt && key >= SDLK_a && key <= SDLK_z) {
    // SDL letter keycodes are lowercase ASCII: Ctrl+C gives 'c' - 'a' + 1 = 3.
    return std::string(1, static_cast<char>(key - SDLK_a + 1));
  }
  return {};
}

bool IsFullscreenToggle(SDL_Keycode key, Uint16 modifiers) {
  // F11 switches with any modifiers; either Enter switches only with Alt held.
  if (key == SDLK_F11) return true;
  return (key == SDLK_RETURN || key == SDLK_KP_ENTER) && (modifiers & KMOD_ALT) != 0;
}

}  // namespace vortelle::hosts
