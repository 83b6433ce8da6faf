#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

namespace vortelle::hosts {

// What a real-time host needs after the show's files changed on the disk (--watch): where the
// reloaded show takes up, what its timeline shows, and which files to watch from then on.
struct ShowReload {
  uint64_t target_us = 0;
  std::vector<uint64_t> chapters_us;
  uint64_t length_us = 0;
  std::vector<std::filesystem::path> files;
};

// Called with the emulated time the show stands at when its files changed.
using ReloadShow = std::function<ShowReload(uint64_t now_us)>;

}  // namespace vortelle::hosts
