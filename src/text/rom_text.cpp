#include "text/rom_text.hpp"

namespace vortelle::text {

// FIXME: stub until ROM-font text lands.
void PrintRomText(platform::Machine&, int16_t, int16_t, std::string_view, uint16_t) {}

}  // namespace vortelle::text
