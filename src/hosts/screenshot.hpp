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

// The same PNG, in memory, of 640 x 350 colour numbers (one byte a pixel, row after row).
platform::Result<std::vector<uint8_t>> EncodeColoursPng(const uint8_t* colours);

// "libpng 1.6.39": the PNG library in use.
std::string PngLibraryVersion();

}  // namespace vortelle::hosts
