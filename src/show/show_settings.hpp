#pragma once

#include <cstdint>
#include <string>

namespace vortelle::show {

// The interpreter's settings kept from one script line to the next. Start values are the ones
// start-up gives them; LOOP builds a fresh record.
struct ShowSettings {
  int16_t TextColour = 15;
  int16_t BackColour = 1;
  int16_t AtRow = 2;
  int16_t AtColumn = 2;
  std::string AlignWordH;
  std::string AlignWordV;
  int16_t TextX = 0;  // FPRNT position; the kaleidoscope uses it as a running value
  int16_t TextY = 0;
  double TextSize = 1.0;
  int16_t MouseOn = 0;  // -1 true, 0 false
  int16_t BorderColour = 4;

  bool operator==(const ShowSettings&) const = default;
};

}  // namespace vortelle::show
