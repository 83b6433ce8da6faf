#pragma once

#include <cstdint>
#include <span>

#include "images/image_slots.hpp"
#include "platform/video_adapter.hpp"

namespace vortelle::images {

// SEND: decodes slot 1..5 into the back page, then resets the graphics controller.
void SendSlot(platform::VideoAdapter& video, const SlotTable& slots, int16_t slot);
// Decodes a 16-colour run-length encoded PCX image into page `page`, byte by byte through the
// adapter.
void DecodePcx(platform::VideoAdapter& video, std::span<const uint8_t> source, uint16_t page);
void ResetGraphicsController(platform::VideoAdapter& video);
void SetMapMask(platform::VideoAdapter& video, uint8_t mask);

}  // namespace vortelle::images
