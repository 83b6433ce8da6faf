#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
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
  // The five created slots take their two words each from the machine's free memory; when even
  // that is not there, the show ends with the "Out of memory" fatal error.
  explicit SlotTable(platform::Machine& machine);
  ImageSlot& slot(int number) { return slots_[static_cast<size_t>(number - 1)]; }
  const ImageSlot& slot(int number) const { return slots_[static_cast<size_t>(number - 1)]; }

 private:
  std::array<ImageSlot, kSlots> slots_;
};

// The largest file a slot can hold: its word count N = size / 2 + 1 must stay a signed 16-bit
// number, so the block is at most 65,536 bytes.
inline constexpr int32_t kLargestSlotFile = 65'533;

inline constexpr const char* kOutOfSlotMemory = "Ran Out of memory for PCX arrays";
inline constexpr const char* kLoadErrorPrefix = "An Error has occured loading file ";

// LOAD: reads the file into the slot; ends the show with a LoadFailure on failure. Slot numbers
// outside 1 to 10 load nothing. Returns what is wrong with a picture that loaded but will not
// draw as a 16-colour PCX should (see DescribePcxProblem); empty when nothing is.
std::string LoadSlot(platform::Machine& machine, SlotTable& slots, std::string_view file_name,
                     int16_t slot);
// CLEAR: gives the slot's storage back. Slot numbers outside 1 to 10 change nothing.
void ClearSlot(SlotTable& slots, int16_t slot);

}  // namespace vortelle::images
