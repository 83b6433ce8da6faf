#pragma once

#include <cstdint>
#include <span>

#include "images/image_slots.hpp"
#include "platform/video_adapter.hpp"

namespace vortelle::images {

// SEND: decodes slot 1..5 into the back page, then resets the graphics controller. A slot
// without storage draws nothing.
void SendSlot(platform::VideoAdapter& video, const SlotTable& slots, int16_t slot);

// Decodes a 16-colour run-length encoded PCX image into page `page`, byte by byte through the
// adapter, applying the header's few fields as they stand. Whatever the bytes say, it reads
// nothing past the end of `source`, writes nothing outside the page's 32,768 bytes per plane and
// always ends: at the last row of the header, at the end of the source, or once no further byte
// could reach the page.
void DecodePcx(platform::VideoAdapter& video, std::span<const uint8_t> source, uint16_t page);

}  // namespace vortelle::images
