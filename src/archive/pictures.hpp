#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "images/pcx_writer.hpp"
#include "platform/result.hpp"

namespace vortelle::archive {

using images::ColourPicture;

// The 640 x 350 screen as a 4:3 monitor shows it, 640 x 480: each of the 350 rows shown once or
// twice, as the GIF recordings show it.
ColourPicture FourByThree(const uint8_t* screen);

// A reveal of the show for the contact sheet: the screen and when it was revealed.
struct SheetPicture {
  const uint8_t* screen = nullptr;  // 640 x 350 colour numbers
  uint32_t tick = 0;
};

// Every picture at a quarter of its 4:3 size, three to a row, each with its time written under
// it in the display's 8 x 14 characters.
ColourPicture ContactSheet(const std::vector<SheetPicture>& pictures);

// "1:05.3": a time of the show from its tick count.
std::string ShowTime(uint32_t tick);

// Writes the picture as an indexed PNG in the 16 palette colours, square pixels.
platform::Result<void> WriteColourPng(const ColourPicture& picture,
                                      const std::filesystem::path& file);

}  // namespace vortelle::archive
