/*
 * Passes each wait and drawing step to the inner host and lets the recorder catch up afterwards,
 * also when StopRequested ends the show.
 */
#include "hosts/recorder/recording_host.hpp"

namespace vortelle::hosts {

void RecordingHost::Idle(platform::Machine& machine, platform::WaitKind kind) {
  // This look comes before the wait, so what was drawn is timed before the clock jumps.
  recorder_.CatchUp(machine);
  try {
    inner_->Idle(machine, kind);
  } catch (const platform::StopRequested&) {
    recorder_.CatchUp(machine);
    throw;
  }
  recorder_.CatchUp(machine);
}

void RecordingHost::DrawingProgress(platform::Machine& machine) {
  try {
    inner_->DrawingProgress(machine);
  } catch (const platform::StopRequested&) {
    recorder_.CatchUp(machine);
    throw;
  }
  recorder_.CatchUp(machine);
}

}  // namespace vortelle::hosts
