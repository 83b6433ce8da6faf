#include "images/image_slots.hpp"

namespace vortelle::images {

// FIXME: stubs until the image slots land.
std::span<const uint8_t> ImageSlot::bytes() const {
  if (!storage) return {};
  return {storage->bytes().data(), storage->bytes().size()};
}
SlotTable::SlotTable(platform::Machine&) {}
void LoadSlot(platform::Machine&, SlotTable&, std::string_view, int16_t) {}
void ClearSlot(SlotTable&, int16_t) {}

}  // namespace vortelle::images
