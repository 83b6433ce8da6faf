#pragma once

#include <cstdint>
#include <vector>

#include "images/pcx_writer.hpp"
#include "platform/result.hpp"

namespace vortelle::tools {

// A picture in the display's 16 colours as a PNG file's bytes: four bits a pixel, the palette
// of the 640 x 350 mode, and a pHYs chunk giving the 35:48 pixel shape of that mode on a 4:3
// screen, as the player's screenshots have.
platform::Result<std::vector<uint8_t>> EncodeIndexedPng(const images::ColourPicture& picture);

}  // namespace vortelle::tools
