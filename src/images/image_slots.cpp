#include "images/image_slots.hpp"

#include <algorithm>
#include <string>

#include "images/pcx_check.hpp"
#include "show/show_errors.hpp"

namespace vortelle::images {

namespace {

// A created slot holds two zero words and no file.
constexpr size_t kCreatedSlotBytes = 4;

// The file is read in at most four blocks of this size, straight into the slot.
constexpr size_t kReadBlockBytes = 32'767;
constexpr size_t kReadBlocks = 4;

bool IsSlotNumber(int16_t slot) { return slot >= 1 && slot <= SlotTable::kSlots; }

[[noreturn]] void FailLoading(std::string_view file_name, std::string reason = {}) {
  throw show::LoadFailure{std::string(kLoadErrorPrefix) + std::string(file_name),
                          std::string(file_name), std::move(reason)};
}

[[noreturn]] void FailOutOfMemory(std::string_view file_name, std::string reason) {
  throw show::LoadFailure{kOutOfSlotMemory, std::string(file_name), std::move(reason)};
}

std::string Bytes(int64_t count) {
  return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

// Opens the file and reads it into the block; nothing when the name is empty or the file cannot
// be opened, else what is wrong with the picture (empty when nothing). A file that is shorter
// than the block just ends the reading; one that grew since its size was looked up is cut at the
// end of the block.
std::optional<std::string> ReadFileIntoSlot(const platform::Dos& dos, std::string_view file_name,
                                            platform::DosBlock& block) {
  if (file_name.empty()) return std::nullopt;
  size_t limit = std::min(block.size(), kReadBlocks * kReadBlockBytes);
  platform::Result<std::vector<uint8_t>> bytes = dos.ReadFile(file_name, limit);
  if (!bytes) return std::nullopt;
  std::copy(bytes->begin(), bytes->end(), block.bytes().begin());
  return DescribePcxProblem(*bytes);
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

std::string LoadSlot(platform::Machine& machine, SlotTable& slots, std::string_view file_name,
                     int16_t slot) {
  platform::Dos& dos = machine.dos();
  const int32_t size = dos.FindFileSize(file_name);

  // The old picture goes first, so that the old and the new one are never held together.
  if (IsSlotNumber(slot)) slots.slot(slot).storage.reset();

  // A file too large for any slot is refused like a file that cannot be read. Its word count
  // would not fit the slot's 16-bit index, so there is nothing to test against free memory.
  if (size > kLargestSlotFile) {
    if (IsSlotNumber(slot)) {
      FailLoading(file_name, "larger than the " + Bytes(kLargestSlotFile) + " a slot holds (" +
                                 Bytes(size) + ")");
    }
    return {};
  }

  // The word count N, compared with a number of bytes: the test is as lenient as that.
  const auto words = static_cast<int16_t>(size / 2 + 1);
  const size_t block_bytes = (static_cast<size_t>(words) + 1) * sizeof(uint16_t);
  auto out_of_memory = [&] {
    FailOutOfMemory(file_name, "it needs " + Bytes(static_cast<int64_t>(block_bytes)) +
                                   " and the emulated PC has " + Bytes(dos.FreeMemory()) +
                                   " free (see --free-memory)");
  };
  if (int32_t{words} > dos.FreeMemory()) out_of_memory();
  if (!IsSlotNumber(slot)) return {};

  std::optional<platform::DosBlock> block = dos.Allocate(block_bytes);
  if (!block) out_of_memory();
  std::optional<std::string> problem = ReadFileIntoSlot(dos, file_name, *block);
  if (!problem) FailLoading(file_name);
  slots.slot(slot).storage = std::move(block);
  return *problem;
}

void ClearSlot(SlotTable& slots, int16_t slot) {
  if (IsSlotNumber(slot)) slots.slot(slot).storage.reset();
}

}  // namespace vortelle::images
