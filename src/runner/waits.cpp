/*
 * Implements the show's waits and input polling over the machine's keyboard, mouse and BIOS tick
 * counter. PollInput merges one keystroke with the mouse buttons; PauseForInput and DelaySeconds
 * loop on it, idling between polls, and call EndShow, which never returns, on Esc or the left
 * button. Every mouse service checks MousePresent, which only MouseReset sets.
 */
#include "runner/waits.hpp"

#include "runner/start_up.hpp"

namespace vortelle::runner {

using platform::WaitKind;

namespace {
// Where PauseForInput puts the pointer when MouseOn is set.
constexpr int16_t kPointerX = 40;
constexpr int16_t kPointerY = 10;
// Ten seconds wait 180 ticks, about 9.9 real seconds at 18.2 ticks a second.
constexpr int32_t kTicksPerSecond = 18;  // the show counts a second as 18 ticks
// How the run log tells a show the viewer ended during a wait.
constexpr const char* kViewerEnds = "Esc or left mouse button";
}  // namespace

uint32_t ReadTicks(platform::Machine& machine) { return machine.ReadTicks(); }

void FlushKeys(platform::Machine& machine) {
  // Poll gives an empty string once the buffer is drained.
  while (!machine.keyboard().Poll().empty()) {
  }
}

std::string PollInput(platform::Machine& machine, const MouseLayer& mouse) {
  std::string key = machine.keyboard().Poll();
  // The buttons win over a key read in the same poll.
  MouseState state = MouseGetState(machine, mouse);
  if (state.buttons & platform::kMouseLeft) return std::string(1, kEscape);
  if (state.buttons != 0) return std::string(1, 'G');
  return key;
}

void MouseReset(platform::Machine& machine, MouseLayer& mouse, int16_t& result) {
  // Without a mouse vector the driver is not called and result is 0. An answer of -1 has the low
  // byte FFh.
  result = machine.MouseVectorSet() ? static_cast<int16_t>(machine.mouse().Reset()) : 0;
  mouse.MousePresent = static_cast<uint8_t>(result & 0xFF);
}

void MouseShow(platform::Machine& machine, const MouseLayer& mouse) {
  if (mouse.MousePresent) machine.mouse().Show();
}

void MouseHide(platform::Machine& machine, const MouseLayer& mouse) {
  if (mouse.MousePresent) machine.mouse().Hide();
}

void MouseSetPosition(platform::Machine& machine, const MouseLayer& mouse, int16_t x, int16_t y) {
  if (mouse.MousePresent) machine.mouse().SetPosition(x, y);
}

MouseState MouseGetState(platform::Machine& machine, const MouseLayer& mouse) {
  if (!mouse.MousePresent) return {};
  platform::Mouse::State state = machine.mouse().GetState();
  // Only the three button bits are kept.
  return {state.x, state.y, static_cast<int16_t>(state.buttons & 7)};
}

void PauseForInput(platform::Machine& machine, const MouseLayer& mouse, int16_t mouse_on) {
  FlushKeys(machine);
  std::string key;
  if (mouse_on) {
    MouseShow(machine, mouse);
    MouseSetPosition(machine, mouse, kPointerX, kPointerY);
  }
  while (key.empty()) {
    key = PollInput(machine, mouse);
    if (key.size() == 1 && key[0] == kEscape)
      EndShow(machine, kViewerEnds, show::ShowEnded::Cause::Viewer);
    if (key.empty()) machine.Idle(WaitKind::Input);
  }
  if (mouse_on) MouseHide(machine, mouse);
}

void DelaySeconds(platform::Machine& machine, const MouseLayer& mouse, int16_t n) {
  FlushKeys(machine);
  // The 64-bit sum cannot overflow, even for n = 32767. A zero or negative n puts the target at or
  // before now, so the first test returns.
  int64_t target = static_cast<int64_t>(ReadTicks(machine)) + kTicksPerSecond * int64_t{n};
  for (;;) {
    if (static_cast<int64_t>(ReadTicks(machine)) >= target) return;
    std::string key = PollInput(machine, mouse);
    if (key.size() == 1 && key[0] == kEscape)
      EndShow(machine, kViewerEnds, show::ShowEnded::Cause::Viewer);
    if (!key.empty()) {
      // The next test ends the delay, in this same tick.
      target = ReadTicks(machine);
      continue;
    }
    machine.Idle(WaitKind::Time);
  }
}

void WaitTicks(platform::Machine& machine, int32_t count) {
  // A count of zero or less returns without idling.
  int64_t target = static_cast<int64_t>(ReadTicks(machine)) + count;
  while (static_cast<int64_t>(ReadTicks(machine)) < target) machine.Idle(WaitKind::Time);
}

void WaitForAnyKey(platform::Machine& machine) {
  while (machine.keyboard().Poll().empty()) machine.Idle(WaitKind::Input);
}

}  // namespace vortelle::runner
