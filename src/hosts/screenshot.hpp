#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/video_adapter.hpp"

namespace vortelle::hosts {

// Writes a page as a 640 x 350 indexed PNG in the 16 palette colours, one pixel per pixel, with a
// pHYs chunk giving the 35:48 pixel aspect of a 4:3 screen. Returns false and sets *error when
// the file cannot be written.
bool WritePagePng(const platform::VideoAdapter& video, uint32_t page,
                  const std::filesystem::path& file, std::string* error = nullptr);

// The same PNG, in memory, of 640 x 350 colour numbers (one byte a pixel, row after row). Returns
// false and sets *error when libpng fails.
bool EncodeColoursPng(const uint8_t* colours, std::vector<uint8_t>* png,
                      std::string* error = nullptr);

}  // namespace vortelle::hosts
