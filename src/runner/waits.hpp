#pragma once

#include <cstdint>
#include <string>

#include "platform/machine.hpp"

namespace vortelle::runner {

// The key string of Esc, which ends the show during a wait.
inline constexpr char kEscape = 27;

// The thin layer over the mouse driver. MousePresent is the low byte of the reset's answer:
// non-zero when a driver answered. Every other service does nothing (or gives zeros) without it.
struct MouseLayer {
  uint8_t MousePresent = 0;
};

struct MouseState {
  int16_t x = 0;
  int16_t y = 0;
  int16_t buttons = 0;  // bit 0 left, bit 1 right, bit 2 middle
};

// The BIOS tick count, about 18.2 a second.
uint32_t ReadTicks(platform::Machine& machine);
// Drops every waiting keystroke.
void FlushKeys(platform::Machine& machine);
// One poll of the keyboard and the mouse buttons: the next keystroke's key string (empty when
// none), replaced by Esc while the left button is down, or by "G" while another button is down.
std::string PollInput(platform::Machine& machine, const MouseLayer& mouse);

// Driver service 0 when a driver is loaded: FFFFh (-1) when it answers, else 0.
void MouseReset(platform::Machine& machine, MouseLayer& mouse, int16_t& result);
void MouseShow(platform::Machine& machine, const MouseLayer& mouse);
void MouseHide(platform::Machine& machine, const MouseLayer& mouse);
void MouseSetPosition(platform::Machine& machine, const MouseLayer& mouse, int16_t x, int16_t y);
MouseState MouseGetState(platform::Machine& machine, const MouseLayer& mouse);

// PAUSE: waits for any key but Esc, or the right or middle button; Esc or the left button end
// the show. Keys typed before the pause are dropped. Shows the pointer while it waits when
// mouse_on is non-zero.
void PauseForInput(platform::Machine& machine, const MouseLayer& mouse, int16_t mouse_on);
// DELAY: waits 18 x n ticks; any key or the right or middle button cut it short, Esc or the left
// button end the show. Zero or negative n returns at once.
void DelaySeconds(platform::Machine& machine, const MouseLayer& mouse, int16_t n);
// Waits a number of ticks without looking at keys or the mouse; keys pressed meanwhile stay in
// the keyboard buffer.
void WaitTicks(platform::Machine& machine, int32_t count);
// The exit paths' "press any key": waits for one keystroke and drops it.
void WaitForAnyKey(platform::Machine& machine);

}  // namespace vortelle::runner
