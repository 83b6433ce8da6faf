/*
 * Turns 640 x 350 screens of colour numbers into the archive's pictures: a 640 x 480 stretch as a
 * 4:3 monitor shows it, a contact sheet of half-size thumbnails each labelled with its show time
 * in the ROM font, and indexed PNG files. Rows are chosen through ScreenRow, so thumbnails and
 * full pictures sample the screen alike.
 */
#include "archive/pictures.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "hosts/output_file.hpp"
#include "hosts/screenshot.hpp"
#include "platform/clock.hpp"
#include "platform/rom_font.hpp"
#include "platform/video_adapter.hpp"

namespace vortelle::archive {
namespace {

constexpr int kScreenWidth = platform::kScreenWidth;
constexpr int kScreenHeight = platform::kScreenHeight;
constexpr int kMonitorHeight = 480;
constexpr int kThumbWidth = kScreenWidth / 2;
// Thumbnails are half the 4:3 picture each way: 320 x 240.
constexpr int kThumbHeight = kMonitorHeight / 2;
constexpr int kSheetColumns = 3;
constexpr int kGap = 8;
// The label band is the font's height with 2 pixels above the text and 2 below.
constexpr int kLabelHeight = platform::kRomFontHeight + 4;
constexpr uint8_t kLabelColour = 15;

// The screen row a row of the 4:3 picture shows.
int ScreenRow(int monitor_row) { return monitor_row * kScreenHeight / kMonitorHeight; }

// Draws text in colour 15, 8 pixels per glyph, leftmost pixel from the top bit; pixels past the
// right edge are dropped, but rows are not bounded, so y + the font height must lie inside the
// sheet.
void WriteLabel(ColourPicture& sheet, int x, int y, const std::string& text) {
  const auto& font = platform::RomFont8x14();
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t code = static_cast<uint8_t>(text[i]);
    for (int row = 0; row < platform::kRomFontHeight; ++row) {
      // Each glyph takes one byte per row, indexed by the character's byte value.
      const uint8_t bits = font[code * platform::kRomFontHeight + row];
      for (int bit = 0; bit < 8; ++bit) {
        const int px = x + static_cast<int>(i) * 8 + bit;
        if ((bits & (0x80 >> bit)) && px < sheet.width) {
          sheet.colours[static_cast<size_t>(y + row) * sheet.width + px] = kLabelColour;
        }
      }
    }
  }
}

}  // namespace

// Output row y copies screen row y * 350 / 480: rows 0 and 1 both take screen row 0 and row 479
// takes row 349, so some screen rows appear once and some twice.
ColourPicture FourByThree(const uint8_t* screen) {
  ColourPicture picture{kScreenWidth, kMonitorHeight, {}};
  picture.colours.resize(static_cast<size_t>(kScreenWidth) * kMonitorHeight);
  for (int y = 0; y < kMonitorHeight; ++y) {
    std::memcpy(&picture.colours[static_cast<size_t>(y) * kScreenWidth],
                screen + static_cast<size_t>(ScreenRow(y)) * kScreenWidth, kScreenWidth);
  }
  return picture;
}

ColourPicture ContactSheet(const std::vector<SheetPicture>& pictures) {
  const int count = static_cast<int>(pictures.size());
  // Up to three columns and at least one of each, so an empty list still gives a blank sheet 8 +
  // 328 = 336 wide and 8 + 266 = 274 tall; three pictures give 992 wide.
  const int columns = std::clamp(count, 1, kSheetColumns);
  const int rows = std::max(1, (count + kSheetColumns - 1) / kSheetColumns);
  ColourPicture sheet;
  sheet.width = kGap + columns * (kThumbWidth + kGap);
  sheet.height = kGap + rows * (kThumbHeight + kLabelHeight + kGap);
  sheet.colours.assign(static_cast<size_t>(sheet.width) * sheet.height, 0);
  for (int i = 0; i < count; ++i) {
    const int left = kGap + (i % kSheetColumns) * (kThumbWidth + kGap);
    const int top = kGap + (i / kSheetColumns) * (kThumbHeight + kLabelHeight + kGap);
    for (int y = 0; y < kThumbHeight; ++y) {
      // Thumbnail row y samples 4:3 row 2y and every second pixel, halving the picture both ways.
      const uint8_t* row =
          pictures[i].screen + static_cast<size_t>(ScreenRow(y * 2)) * kScreenWidth;
      uint8_t* out = &sheet.colours[static_cast<size_t>(top + y) * sheet.width + left];
      for (int x = 0; x < kThumbWidth; ++x) out[x] = row[x * 2];
    }
    WriteLabel(sheet, left, top + kThumbHeight + 2, ShowTime(pictures[i].tick));
  }
  return sheet;
}

std::string ShowTime(uint32_t tick) {
  // For 65.3 seconds, minutes is 1 and %04.1f pads the remaining 5.3 to "05.3", giving "1:05.3".
  const double seconds = tick / platform::kTicksPerSecond;
  const int minutes = static_cast<int>(seconds / 60);
  char text[32];
  std::snprintf(text, sizeof text, "%d:%04.1f", minutes, seconds - minutes * 60);
  return text;
}

platform::Result<void> WriteColourPng(const ColourPicture& picture,
                                      const std::filesystem::path& file) {
  // Square pixels, since the 4:3 stretch has already been applied; an encoding failure is returned
  // naming the file.
  platform::Result<std::vector<uint8_t>> png = hosts::EncodeColoursPng(
      picture.colours.data(), picture.width, picture.height, hosts::PixelShape::Square);
  if (!png) return platform::Error{"cannot write " + file.string() + ": " + png.error().message};
  return hosts::WriteFileSafely(file, *png);
}

}  // namespace vortelle::archive
