#pragma once

#include <vector>

#include "hosts/input_log.hpp"
#include "platform/host.hpp"
#include "platform/machine.hpp"

namespace vortelle::hosts {

// Plays a show again on the virtual clock with the viewer's input of an earlier run: each
// logged event is handed over at the host call it was handed over at before, and a wait goes
// on as the real-time hosts' waits do (to the next tick, or at once when input woke it). What
// the seek benchmark and the replay tests run on; the window replays the same way inside
// itself.
class ReplayHost : public platform::Host {
 public:
  explicit ReplayHost(std::vector<InputEvent> events);

  void Idle(platform::Machine& machine, platform::WaitKind kind) override;
  void DrawingProgress(platform::Machine& machine) override;

 private:
  InputLog log_;
};

}  // namespace vortelle::hosts
