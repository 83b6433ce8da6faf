#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/dos.hpp"
#include "platform/machine.hpp"

namespace vortelle::images {

// One memory slot holding a whole PCX file as it lies on disk: no storage (absent), or a block
// of N + 1 16-bit words, N = size / 2 + 1, zero-filled past the file's last byte.
struct ImageSlot {
  std::optional<platform::DosBlock> storage;
  std::span<const uint8_t> bytes() const;
};

// Slots 1 to 10. Slots 1 to 5 start as created (two zero words), 6 to 10 absent.
class SlotTable {
 public:
  static constexpr int kSlots = 10;
  explicit SlotTable(platform::Machine& machine);
  ImageSlot& slot(int number) { return slots_[static_cast<size_t>(number - 1)]; }
  const ImageSlot& slot(int number) const { return slots_[static_cast<size_t>(number - 1)]; }

 private:
  std::array<ImageSlot, kSlots> slots_;
};

// LOAD: reads the file into the slot; ends the show with a LoadFailure on failure.
void LoadSlot(platform::Machine& machine, SlotTable& slots, std::string_view file_name,
              int16_t slot);
// CLEAR: gives the slot's storage back.
void ClearSlot(SlotTable& slots, int16_t slot);

}  // namespace vortelle::images
