#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/result.hpp"
#include "platform/video_adapter.hpp"

namespace vortelle::hosts {

// Writes a page as a 640 x 350 indexed PNG in the 16 palette colours, one pixel per pixel, with a
// pHYs chunk giving the 35:48 pixel aspect of a 4:3 screen, through an AtomicFileWriter: a failure
// leaves whatever stood at `file` as it was.
platform::Result<void> WritePagePng(const platform::VideoAdapter& video, uint32_t page,
                                    const std::filesystem::path& file);

// The same PNG, in memory, of width x height colour numbers (one byte a pixel, row after row;
// 640 x 350 unless said otherwise). The pHYs chunk is the 640 x 350 mode's for any size, so a
// sheet of the display's pixels shows in their shape; a picture already drawn in its 4:3 shape
// asks for square pixels, and has none.
enum class PixelShape { Display, Square };
platform::Result<std::vector<uint8_t>> EncodeColoursPng(const uint8_t* colours,
                                                        int width = platform::kScreenWidth,
                                                        int height = platform::kScreenHeight,
                                                        PixelShape shape = PixelShape::Display);

// "libpng 1.6.39": the PNG library in use.
std::string PngLibraryVersion();

}  // namespace vortelle::hosts
