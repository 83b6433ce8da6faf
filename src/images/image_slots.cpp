#include "images/image_slots.hpp"

#include <algorithm>
#include <string>

#include "show/show_errors.hpp"

namespace vortelle::images {

namespace {

// A created slot holds two zero words and no file.
constexpr size_t kCreatedSlotBytes = 4;

// The file is read in at most four blocks of this size, straight into the slot.
constexpr size_t kReadBlockBytes = 32'767;
constexpr size_t kReadBlocks = 4;

bool IsSlotNumber(int16_t slot) { return slot >= 1 && slot <= SlotTable::kSlots; }

[[noreturn]] void FailLoading(std::string_view file_name) {
  throw show::LoadFailure{std::string(kLoadErrorPrefix) + std::string(file_name)};
}

[[noreturn]] void FailOutOfMemory() { throw show::LoadFailure{kOutOfSlotMemory}; }

// Opens the file and reads it into the block; false when the name is empty or the file cannot
// be opened. A file that is shorter than the block just ends the reading; one that grew since
// its size was looked up is cut at the end of the block.
bool ReadFileIntoSlot(const platform::Dos& dos, std::string_view file_name,
                      platform::DosBlock& block) {
  if (file_name.empty()) return false;
  size_t limit = std::min(block.size(), kReadBlocks * kReadBlockBytes);
  platform::Result<std::vector<uint8_t>> bytes = dos.ReadFile(file_name, limit);
  if (!bytes) return false;
  std::copy(bytes->begin(), bytes->end(), block.bytes().begin());
  return true;
}

}  // namespace

std::span<const uint8_t> ImageSlot::bytes() const {
  if (!storage) return {};
  return {storage->bytes().data(), storage->bytes().size()};
}

SlotTable::SlotTable(platform::Machine& machine) {
  for (int number = 1; number <= 5; ++number) {
    std::optional<platform::DosBlock> block = machine.dos().Allocate(kCreatedSlotBytes);
    if (!block) throw show::FatalError(show::kOutOfMemory);
    slot(number).storage = std::move(block);
  }
}

void LoadSlot(platform::Machine& machine, SlotTable& slots, std::string_view file_name,
              int16_t slot) {
  platform::Dos& dos = machine.dos();
  const int32_t size = dos.FindFileSize(file_name);

  // The old picture goes first, so that the old and the new one are never held together.
  if (IsSlotNumber(slot)) slots.slot(slot).storage.reset();

  // A file too large for any slot is refused like a file that cannot be read. Its word count
  // would not fit the slot's 16-bit index, so there is nothing to test against free memory.
  if (size > kLargestSlotFile) {
    if (IsSlotNumber(slot)) FailLoading(file_name);
    return;
  }

  // The word count N, compared with a number of bytes: the test is as lenient as that.
  const auto words = static_cast<int16_t>(size / 2 + 1);
  if (int32_t{words} > dos.FreeMemory()) FailOutOfMemory();
  if (!IsSlotNumber(slot)) return;

  std::optional<platform::DosBlock> block =
      dos.Allocate((static_cast<size_t>(words) + 1) * sizeof(uint16_t));
  if (!block) FailOutOfMemory();
  if (!ReadFileIntoSlot(dos, file_name, *block)) FailLoading(file_name);
  slots.slot(slot).storage = std::move(block);
}

void ClearSlot(SlotTable& slots, int16_t slot) {
  if (IsSlotNumber(slot)) slots.slot(slot).storage.reset();
}

}  // namespace vortelle::images
