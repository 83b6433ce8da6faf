#pragma once

#include <filesystem>

#include "images/pcx_writer.hpp"
#include "platform/result.hpp"

namespace vortelle::tools {

// A specimen sheet of a GFN font: every character from ! to ~ at sizes 1 to 4, upright, bold,
// italic and italic bold, drawn by the player's own text drawing on an emulated display, in black
// on white, 640 pixels wide as the screen is. The font is loaded as the player loads a font
// (through its DOS file services, from a file named NAME.GFN, the space as wide as the spacing
// at start-up) and drawn with the spacing a show has after its splash screen. Fails when the
// player would not load the font.
platform::Result<images::ColourPicture> DrawSpecimen(const std::filesystem::path& font);

}  // namespace vortelle::tools
