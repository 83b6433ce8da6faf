#pragma once

#include <SDL.h>

#include <string>
#include <string_view>

namespace vortelle::hosts {

// What a key press gives the show, as the BIOS keyboard buffer would hold it: one character for
// an ordinary key, or code 0 followed by the PC scan code for an extended key. Printable
// characters arrive through text input (so the desktop's keyboard layout applies) and are handled
// by KeyStringForText (hosts/pc_keys.hpp); this gives the keys that produce no text: Enter 13,
// Backspace 8, Tab 9, Esc 27, Ctrl+A..Z 1..26, and the extended keys. Empty for keys the show never
// sees (modifiers, keys a PC keyboard did not have).
std::string KeyStringForKey(SDL_Keycode key, Uint16 modifiers);

// Alt+Enter and F11 switch between window and full screen; the show never sees them.
bool IsFullscreenToggle(SDL_Keycode key, Uint16 modifiers);

}  // namespace vortelle::hosts
