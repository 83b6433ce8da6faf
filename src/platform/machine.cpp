/*
 * Turns drawing work into emulated time. Display-memory accesses and explicit steps pile up as
 * nanoseconds, and ChargeDrawing moves them onto the clock in whole microseconds, keeping the
 * remainder for later. After each charge the adapter is given a new sync point, so a long run of
 * drawing still advances the clock and reaches the host without the show having to ask.
 */
#include "platform/machine.hpp"

#include <algorithm>

namespace vortelle::platform {

namespace {
// Drawing time is charged in chunks of about this much emulated time.
constexpr uint64_t kChargeChunkNs = 250'000;
// With free drawing the sync point only keeps the counters tidy.
constexpr uint64_t kFreeChunkAccesses = 1u << 20;
}  // namespace

Machine::Machine(Host& host, const MachineOptions& options)
    : host_(host),
      mouse_(options.mouse_installed),
      dos_(options.directory, options.free_memory, options.root, options.err, options.files),
      bios_(options.adapter),
      out_(options.out),
      err_(options.err),
      profile_(ProfileFor(options.speed)) {
  // Arms the first sync point, so the adapter calls back after its first chunk of accesses.
  ArmSync();
}

void Machine::Idle(WaitKind kind) {
  // Charging first means the host sees a clock that already includes the drawing done so far.
  ChargeDrawing();
  host_.Idle(*this, kind);
}

void Machine::SetBiosVideoMode(BiosVideoMode mode) {
  if (mode == BiosVideoMode::Graphics640x350) {
    video_.ResetForMode10h();
    mode_ = DisplayMode::Graphics640x350;
  } else {
    console_.SetTextMode();
    mode_ = DisplayMode::Text80x25;
  }
  host_.ModeChanged(*this);
}

void Machine::SpendSteps(uint32_t steps) {
  pending_ns_ += static_cast<uint64_t>(steps) * profile_.step_ns;
  if (pending_ns_ >= kChargeChunkNs) ChargeDrawing();
}

void Machine::ChargeDrawing() {
  uint64_t accesses = video_.Accesses();
  // Only accesses since the last charge are billed, so each access is counted once.
  pending_ns_ += (accesses - charged_accesses_) * profile_.access_ns;
  charged_accesses_ = accesses;
  ArmSync();
  // Only whole microseconds reach the clock: 1,250,700 pending ns advance it by 1,250 and keep
  // 700.
  if (pending_ns_ >= 1000) {
    clock_.Advance(pending_ns_ / 1000);
    pending_ns_ %= 1000;
    host_.DrawingProgress(*this);
  }
}

void Machine::SetSpeed(Speed speed) {
  // Drawing done so far is charged at the old profile's rates before the new ones take over.
  ChargeDrawing();
  profile_ = ProfileFor(speed);
  ArmSync();
}

void Machine::ArmSync() {
  // The chunk is the number of accesses that costs about 250,000 ns: 2,500 at 100 ns each, and at
  // least 1 when one access costs more. With free accesses the chunk is a fixed 1,048,576.
  uint64_t chunk = profile_.access_ns == 0
                       ? kFreeChunkAccesses
                       : std::max<uint64_t>(1, kChargeChunkNs / profile_.access_ns);
  video_.SetSyncPoint(charged_accesses_ + chunk, &Machine::OnSync, this);
}

}  // namespace vortelle::platform
