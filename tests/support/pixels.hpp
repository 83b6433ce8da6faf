#pragma once

#include <set>
#include <utility>

#include "platform/video_adapter.hpp"

namespace vortelle::testing {

using Pixels = std::set<std::pair<int, int>>;

// Every pixel of the front page that is not colour 0.
inline Pixels LitPixels(const platform::VideoAdapter& video) {
  Pixels lit;
  for (int y = 0; y < platform::kScreenHeight; ++y) {
    for (int x = 0; x < platform::kScreenWidth; ++x) {
      if (video.PixelColour(platform::kFrontPage, x, y) != 0) lit.insert({x, y});
    }
  }
  return lit;
}

}  // namespace vortelle::testing
