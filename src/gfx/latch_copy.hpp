#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/video_adapter.hpp"

namespace vortelle::gfx {

// Copies `count` bytes of all four planes from the back page at `source` to the front page at
// `destination` (offsets within their pages), one read and one write a byte: the read loads the
// latches, the write in write mode 1 stores them. The caller has set write mode 1. A byte whose
// offset falls outside its page is skipped, so a copy never reaches the other page.
inline void CopyLatchedBytes(platform::VideoAdapter& video, int32_t source, int32_t destination,
                             int32_t count) {
  constexpr auto kPage = static_cast<int32_t>(platform::kPageBytes);
  const int32_t first = std::max({0, -source, -destination});
  const int32_t end = std::min({count, kPage - source, kPage - destination});
  if (first >= end) return;
  video.ReadThenWrite(
      platform::PageOffset(platform::kBackPage) + static_cast<uint32_t>(source + first),
      static_cast<uint32_t>(destination + first), static_cast<uint32_t>(end - first), 0);
}

}  // namespace vortelle::gfx
