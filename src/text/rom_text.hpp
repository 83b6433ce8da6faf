#pragma once

#include <cstdint>
#include <string_view>

#include "platform/machine.hpp"

namespace vortelle::text {

// Writes text in the adapter's 8 x 14 character set at a text row and column (from 1), opaque,
// colours = background x 256 + foreground.
void PrintRomText(platform::Machine& machine, int16_t row, int16_t column, std::string_view text,
                  uint16_t colours);

}  // namespace vortelle::text
