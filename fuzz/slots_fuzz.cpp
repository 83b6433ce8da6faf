// Any bytes as a picture file in one slot: LOAD it, SEND it and FADE it in, as a show would, on
// the same slot. The first byte picks the effect, the second the slot LOAD fills and the third the
// slot SEND decodes (out-of-range numbers included); the rest is the file. The run may end the
// show the way a bad picture does, never otherwise, and the back page is all SEND writes to.
#include <cstddef>
#include <cstdint>
#include <sstream>

#include "fuzz_directory.hpp"
#include "hosts/headless/headless_host.hpp"
#include "images/image_slots.hpp"
#include "images/pcx_decoder.hpp"
#include "platform/machine.hpp"
#include "show/show_errors.hpp"
#include "transitions/catalogue.hpp"
#include "transitions/transition_state.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const vortelle::fuzz::FuzzDirectory dir("vortelle-slots-fuzz");
  if (size < 3) return 0;
  const auto effect = static_cast<int16_t>(data[0] % 24);
  const auto load_slot = static_cast<int16_t>(static_cast<int8_t>(data[1]) % 13);
  const auto send_slot = static_cast<int16_t>(static_cast<int8_t>(data[2]) % 8);
  dir.Write("PIC.PCX", data + 3, size - 3);

  vortelle::hosts::HeadlessHost host;
  std::ostringstream out;
  vortelle::platform::MachineOptions options;
  options.speed = vortelle::platform::Speed::Max;
  options.directory = dir.path();
  options.out = &out;
  options.err = &out;
  vortelle::platform::Machine machine(host, options);
  machine.SetBiosVideoMode(vortelle::platform::BiosVideoMode::Graphics640x350);

  vortelle::images::SlotTable slots(machine);
  vortelle::transitions::TransitionState state;
  try {
    vortelle::images::LoadSlot(machine, slots, "PIC.PCX", load_slot);
  } catch (const vortelle::show::LoadFailure&) {
    return 0;
  }
  const uint64_t front_writes = machine.video().FrontPageWrites();
  if (send_slot >= 1 && send_slot <= 5) {
    vortelle::images::SendSlot(machine.video(), slots, send_slot);
  }
  if (machine.video().FrontPageWrites() != front_writes) __builtin_trap();
  vortelle::transitions::RunFade(machine, state, effect);
  vortelle::images::ClearSlot(slots, send_slot);
  return 0;
}
