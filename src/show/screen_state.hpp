#pragma once

#include <array>
#include <cstdint>

namespace vortelle::show {

// The words of ScreenState that have a meaning; the other words are never read.
enum class ScreenWord : int {
  BoldOn = 23,        // bold proportional text: 0 off, -1 on
  SlantAngle = 24,    // 90 upright, 45 italic
  VideoMode = 31,     // display mode code; always 5 (640 x 350, 16 colours)
  FontCount = 33,     // font slots in the font table
  CurrentFont = 34,   // current font slot, from 0
  ScreenWidth = 43,   // pixels
  ScreenHeight = 44,  // pixels
  CharSpacing = 48,   // pixels after every proportional glyph, before scaling
};

// The block of 88 signed 16-bit words that the show runner and the text subsystem share.
struct ScreenState {
  static constexpr int kWords = 88;
  std::array<int16_t, kWords> words{};

  int16_t& operator[](ScreenWord word) { return words[static_cast<int>(word)]; }
  int16_t operator[](ScreenWord word) const { return words[static_cast<int>(word)]; }
};

}  // namespace vortelle::show
