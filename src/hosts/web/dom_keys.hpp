#pragma once

#include <string>
#include <string_view>

namespace vortelle::hosts {

// The modifier keys held with a key press in a page.
struct DomModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool meta = false;
};

// What a key press in a page gives the show, as the BIOS keyboard buffer would hold it. `key` is
// the KeyboardEvent's key value: the character the key types (UTF-8, so the viewer's keyboard
// layout applies) or the name of a key without one ("Enter", "ArrowUp", "F1"). Enter 13,
// Backspace 8, Tab 9, Esc 27, Ctrl+A..Z 1..26, the extended keys as code 0 and their scan code,
// characters as code page 437. Empty for keys the show never sees: modifiers, keys a PC keyboard
// did not have, F11 (the browser's full screen), and keys held with Meta or with Ctrl on
// anything but a letter, which stay the browser's shortcuts.
std::string KeyStringForDomKey(std::string_view key, DomModifiers modifiers);

// Alt+Enter switches the player between the page and full screen, as in the window.
bool IsDomFullscreenToggle(std::string_view key, DomModifiers modifiers);

}  // namespace vortelle::hosts
