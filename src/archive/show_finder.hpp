#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vortelle::archive {

// One show of a tree of shows: a script in a folder, or a script in a zip archive. A folder or
// an archive that holds several scripts holds several shows.
struct FoundShow {
  // Its path below the top of the tree, '/' between parts, the archive's name standing as a
  // folder: "disk1/harbour/HARBOUR.SPT", "disk2/night.zip/MOON.SPT".
  std::string id;
  std::filesystem::path source;  // the folder the script lies in, or the archive
  std::string script;            // its path in the archive, or its name in the folder
  bool in_zip = false;
  // Why the archive cannot be read, when it cannot: the show still gets its page.
  std::string refused;
  std::string site_name;  // the folder of the site that holds its pages
};

// Every show under `top`, sorted by id so that every run and every shard sees the same order.
// `skip` (the site, when it lies inside the tree) is not looked into.
std::vector<FoundShow> FindShows(const std::filesystem::path& top,
                                 const std::filesystem::path& skip);

// The name of a show's folder in the site, from its id: its parts joined by "--", the script's
// .SPT left off, any character but letters, digits, '.', '_' and '-' replaced by '_'. When that
// loses anything, a short checksum of the id follows, so that two shows never share a folder.
std::string SiteName(const std::string& id);

// The checksum of what a show reads: the whole archive, or the script, the font and the
// pictures its LOAD lines name, each with its name.
std::string SourceChecksum(const FoundShow& show);

}  // namespace vortelle::archive
