#pragma once

// Turning any picture into one the player shows: 640 x 350 pixels in the display's 16 fixed
// colours.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "images/pcx_writer.hpp"
#include "platform/result.hpp"

namespace vortelle::tools {

// Pictures larger than this are refused, from the size their file states before anything is
// decoded, rather than taking gigabytes to convert: more than any camera's picture, and some
// 80 times what the screen shows.
inline constexpr uint64_t kLargestInputPixels = 50'000'000;

struct LinearImage {
  int width = 0;
  int height = 0;
  std::vector<std::array<float, 3>> pixels;  // linear light, 0 to 1, row by row
};

// Reads a PNG with libpng (any colour type and depth, its gamma applied) and JPEG, GIF (the
// first frame), BMP, WebP, PCX and PNM with SDL2_image's decoder of that format; the format is
// told by the file's content. Only a regular file is read, and a picture whose header states
// more than kLargestInputPixels pixels is refused before it is decoded. Transparent parts go
// over black, the screen behind a show.
platform::Result<LinearImage> ReadPicture(const std::filesystem::path& path);

// How a picture whose shape is not the screen's 4:3 is put on it.
enum class Framing {
  Fit,      // as large as fits, whole, black bars on the two other sides
  Fill,     // covering the screen, the overhanging middle cut off
  Stretch,  // stretched to the screen in both directions
};

enum class Dithering {
  Fitted,          // error diffusion in linear light that fits a slot (lib/fitted_dither.hpp)
  FloydSteinberg,  // plain Floyd-Steinberg diffusion in sRGB values
  Ordered,         // an 8 x 8 Bayer pattern
  None,            // the nearest colours
};

// The 8 x 8 ordered-dither (Bayer) threshold matrix, 0 to 63.
inline constexpr std::array<std::array<uint8_t, 8>, 8> kBayer = {{
    {0, 32, 8, 40, 2, 34, 10, 42},
    {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},
    {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},
    {63, 31, 55, 23, 61, 29, 53, 21},
}};

// Where a picture of width x height pixels goes: the part of it used, and the screen rectangle
// it fills. A picture of the display's own shape (640 x 350, or any size in that proportion,
// such as a picture taken out of a show) is taken as made for the display's tall pixels and
// fills the screen as it is; every other picture is taken to have square pixels.
struct Placement {
  int crop_x = 0, crop_y = 0, crop_width = 0, crop_height = 0;          // in the picture
  int screen_x = 0, screen_y = 0, screen_width = 0, screen_height = 0;  // on the 640 x 350 screen
};
Placement PlacePicture(int width, int height, Framing framing);

// The part of the picture the placement uses, scaled to its screen size in linear light: an area
// average where it shrinks, bilinear where it grows.
LinearImage ScalePicture(const LinearImage& picture, const Placement& placement);

// The whole screen: the scaled picture in the 16 colours at its place, black around it. The
// error of Floyd-Steinberg diffusion (serpentine, in sRGB values) and the threshold of ordered
// dithering (an 8 x 8 Bayer matrix fixed to the screen) are weighed by `strength`, 1 in full,
// 0 plain nearest colours; the dithering stays inside the picture. Fitted is its diffusion
// without regard to the file's size, whatever the strength.
images::ColourPicture PictureOnScreen(const LinearImage& scaled, const Placement& placement,
                                      Dithering dithering, float strength);

}  // namespace vortelle::tools
