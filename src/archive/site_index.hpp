#pragma once

#include <filesystem>
#include <ostream>

namespace vortelle::archive {

// vortelle-archive index: reads every show.json of the site and writes index.html (the posters
// with names, lengths and first titles, and a search over names and transcripts that runs in the
// browser), a page for each show (its player, its pictures, its transcript, its files) and
// catalogue.json with every record; with `player` (a folder that holds the browser player
// scripts/web builds), copies vortelle.js and vortelle.wasm beside them. Returns 0, or 1 when the
// site cannot be written.
int IndexSite(const std::filesystem::path& site, const std::filesystem::path& player,
              std::ostream& err);

}  // namespace vortelle::archive
