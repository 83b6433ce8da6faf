#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "archive/show_finder.hpp"

namespace vortelle::archive {

// What one show's build is given: the show, its checksum, the formats of video to make
// ("gif", "mp4") and the folder to write into (empty, made by the caller).
struct ShowBuild {
  FoundShow show;
  std::string checksum;
  std::vector<std::string> formats;
  std::filesystem::path folder;
};

// Plays the show headless on the virtual clock, in this process, and writes its folder: the
// poster, the contact sheet, the transcript (WebVTT and plain text), the check report, the log,
// the videos asked for, its last screen, and show.json last. A show that fails still gets its
// folder and says why. Returns 0 when the folder is complete, or 128 + the signal when Ctrl+C
// or a termination request stopped it (the folder is then to be thrown away).
int BuildShow(const ShowBuild& build);

}  // namespace vortelle::archive
