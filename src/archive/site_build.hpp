#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace vortelle::archive {

struct SiteBuildOptions {
  std::filesystem::path shows;
  std::filesystem::path site;
  int jobs = 1;
  std::vector<std::string> formats = {"gif"};
  // This run builds the shows k, k + n, k + 2n, ... of the sorted list, counted from 1.
  int shard = 1;
  int shards = 1;
  // The program that builds one show in a process of its own (this one, as "build-show").
  std::filesystem::path worker;
};

// vortelle-archive build: finds the shows, skips those whose folder was made from the same
// sources by the same version with the same formats, and builds the others, `jobs` at once,
// each in a child process into a hidden folder of the site that is renamed into place when
// complete. A show that fails, or whose build crashes, gets its folder all the same. Ctrl+C or a
// termination request stops the children, removes their unfinished folders and returns 130 or
// 143; otherwise 0 when every show built and played, 1 when one failed. A build of the whole
// tree (no shards) also removes the folders of shows that are no longer there.
int BuildSite(const SiteBuildOptions& options, std::ostream& err);

// Whether a show's folder needs a new build: its show.json names another checksum, another
// version or other formats, or there is none.
bool NeedsBuild(const std::filesystem::path& folder, const std::string& checksum,
                const std::vector<std::string>& formats);

}  // namespace vortelle::archive
