#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "hosts/headless/scripted_input.hpp"
#include "hosts/tick_events_host.hpp"
#include "platform/host.hpp"
#include "platform/machine.hpp"

namespace vortelle::hosts {

struct HeadlessOptions {
  std::vector<ScriptedInput> input;
  // A wait for input that gets none within this many ticks goes on as if a key were pressed;
  // 0 turns that off, and a wait that no scripted input can end then stops the show.
  uint32_t pause_ticks = 90;
  // The timed events around this host (screenshots, the tick limit, recorded frames): a wait for
  // input never jumps past one, and starves only when none is left. Not owned; may be null.
  const TickSchedule* schedule = nullptr;
};

// The host of tests, CI and exports: a virtual clock that jumps instead of sleeping. Idle moves
// emulated time to the start of the next tick, so every wait takes exactly the ticks it asks for
// and a run is deterministic. At every advance of the clock it delivers the scripted input that
// is due. Screenshots and the tick limit come from the TickEventsHost around it.
class HeadlessHost : public platform::Host {
 public:
  HeadlessHost() : HeadlessHost(HeadlessOptions{}) {}
  explicit HeadlessHost(HeadlessOptions options);

  void Idle(platform::Machine& machine, platform::WaitKind kind) override;
  void DrawingProgress(platform::Machine& machine) override;

 private:
  // Brings everything up to the clock; true when a keystroke or a button press arrived.
  bool CatchUp(platform::Machine& machine);
  // Scripted input that has not arrived yet and could end a wait.
  bool InputPending(uint32_t now) const;
  // The tick Idle moves the clock to.
  uint32_t NextTick(uint32_t now, bool input_wait) const;

  HeadlessOptions options_;
  std::vector<ScriptedInput> keys_;     // by tick
  std::vector<ScriptedInput> buttons_;  // as given
  size_t next_key_ = 0;
  bool waiting_for_input_ = false;
  uint32_t wait_start_ = 0;
};

}  // namespace vortelle::hosts
