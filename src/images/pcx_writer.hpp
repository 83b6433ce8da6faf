#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/result.hpp"

namespace vortelle::images {

// A picture in the display's 16 colours: width x height colour numbers (0 to 15), row by row.
struct ColourPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> colours;
};

inline constexpr int kLargestPcxWidth = 640;
inline constexpr int kLargestPcxHeight = 350;

// Encodes the picture as a 16-colour, four-plane, run-length encoded PCX file (version 5, one
// bit per pixel per plane, the display's palette in the header), the kind the player shows.
// Each row holds plane lines 0 to 3 of an even number of bytes; runs stop at the end of a plane
// line, and every byte from C0h up is written as a run, so any PCX reader takes the file.
// The picture must be 1 to 640 pixels wide and 1 to 350 high, with colours 0 to 15; otherwise
// the encoding fails and says why.
platform::Result<std::vector<uint8_t>> EncodePcx(const ColourPicture& picture);

}  // namespace vortelle::images
