#pragma once

#include <cstdint>
#include <memory>

#include "platform/host.hpp"

namespace vortelle::hosts {

// Ends a show the way Esc does once the tick count reaches a limit, on any host: it passes every
// call on to the host it wraps and looks at the clock before and after. The headless host keeps
// its own limit; this one gives the window the same --max-ticks.
class TickLimitHost : public platform::Host {
 public:
  TickLimitHost(std::unique_ptr<platform::Host> inner, uint32_t max_ticks)
      : inner_(std::move(inner)), max_ticks_(max_ticks) {}

  void Idle(platform::Machine& machine, platform::WaitKind kind) override;
  void DrawingProgress(platform::Machine& machine) override;
  void ModeChanged(platform::Machine& machine) override;

  platform::Host& inner() { return *inner_; }

 private:
  void Check(const platform::Machine& machine) const;

  std::unique_ptr<platform::Host> inner_;
  uint32_t max_ticks_;
};

}  // namespace vortelle::hosts
