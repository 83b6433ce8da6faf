#pragma once

#include <memory>

#include "hosts/recorder/recorder.hpp"
#include "platform/host.hpp"

namespace vortelle::hosts {

// Wraps the host a recording runs on and lets the recorder look at the picture after every move
// of the clock, before the show draws anything at the new time; also when the host ends the show
// (a tick limit), so the frames up to that moment are kept.
class RecordingHost : public platform::Host {
 public:
  RecordingHost(std::unique_ptr<platform::Host> inner, Recorder& recorder)
      : inner_(std::move(inner)), recorder_(recorder) {}

  void Idle(platform::Machine& machine, platform::WaitKind kind) override;
  void DrawingProgress(platform::Machine& machine) override;
  void ModeChanged(platform::Machine& machine) override { inner_->ModeChanged(machine); }

  platform::Host& inner() { return *inner_; }

 private:
  std::unique_ptr<platform::Host> inner_;
  Recorder& recorder_;
};

}  // namespace vortelle::hosts
