#include "images/pcx_decoder.hpp"

namespace vortelle::images {

// FIXME: stubs until the decoder lands.
void SendSlot(platform::VideoAdapter&, const SlotTable&, int16_t) {}
void DecodePcx(platform::VideoAdapter&, std::span<const uint8_t>, uint16_t) {}
void ResetGraphicsController(platform::VideoAdapter&) {}
void SetMapMask(platform::VideoAdapter& video, uint8_t mask) {
  video.WriteSequencer(platform::SequencerRegister::MapMask, mask);
}

}  // namespace vortelle::images
