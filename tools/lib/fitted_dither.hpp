#pragma once

// Error diffusion that knows what a colour change costs in the bytes of a PCX file.
//
// A 16-colour PCX row is four plane lines of 80 bytes, one bit per pixel each, and the file
// packs a run of equal bytes into two. A byte of a plane line costs nothing more when it equals
// the byte before it, so an 8-pixel cell that repeats the cell before it, colour for colour,
// continues the runs of all four planes. Full Floyd-Steinberg diffusion of a photograph repeats
// almost no cell and needs some 110,000 bytes; a show loads 65,533.
//
// The diffusion here takes, for each pixel, the colour that minimises the error plus a price
// per plane byte that the colour makes differ from the byte 8 pixels back along the row. The
// error of whatever colour is chosen is passed on as in plain diffusion, so the colours of an
// area stay right on average while the dots fall into patterns that repeat along the row. One
// price is found by bisection: the lowest at which the file fits.
//
// The error is kept in linear light, as the screen's dots mix when seen from a little way off,
// and the colours are weighed in sRGB values, as the eye tells them apart.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "images/pcx_writer.hpp"
#include "lib/picture.hpp"
#include "platform/result.hpp"

namespace vortelle::tools {

struct FittedPicture {
  images::ColourPicture screen;  // the whole 640 x 350 screen
  std::vector<uint8_t> pcx;      // its PCX file, at most the budget
  float price = 0;               // the price per plane byte used; 0 is plain diffusion
};

// The whole screen by diffusion at one price per plane byte (0: serpentine Floyd-Steinberg in
// linear light), the scaled picture at its place and black around it.
images::ColourPicture DiffuseAtPrice(const LinearImage& scaled, const Placement& placement,
                                     float price);

// The screen with the lowest price whose PCX file is at most `byte_budget` bytes. Fails only
// when even a price that repeats every cell does not fit.
platform::Result<FittedPicture> FitPicture(const LinearImage& scaled, const Placement& placement,
                                           size_t byte_budget);

}  // namespace vortelle::tools
