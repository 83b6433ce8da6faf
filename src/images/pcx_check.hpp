#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace vortelle::images {

// What is wrong with a file that a show loads as a picture, in words for a warning: empty (no
// bytes), not a PCX at all (naming the kind when its signature tells: a PNG, a GIF, ...), a PCX
// that is not 16 colours in four planes, or one whose picture data ends before its last row.
// Empty when the file is a whole 16-colour four-plane PCX. It only looks: the decoder draws
// whatever the bytes say either way.
std::string DescribePcxProblem(std::span<const uint8_t> file);

}  // namespace vortelle::images
