#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/exit.hpp"
#include "platform/memory_tree.hpp"

namespace vortelle::app {

struct AppOptions;

// A show given on the command line as its folder or as a zip archive of it, rather than by its
// script: where it is, and the scripts it holds, by their paths below its top ('/' between
// folders), sorted. Every .SPT file counts, in the top folder or in one below it, as the page
// looks through a zip: an archive of a show's folder often holds that folder.
struct ShowSource {
  std::string given;          // as typed, for messages
  std::filesystem::path top;  // the folder, or the archive's root in `files`
  std::shared_ptr<const platform::MemoryTree> files;  // a zip's, read into memory
  std::vector<std::string> scripts;
  std::vector<std::string> notes;  // what the archive left out, and why
};

// What `argument` names when it is a folder or a zip archive (by its name or its first bytes);
// none when it is anything else (a script, or nothing there). An Exit (code 1) when the archive
// cannot be read or is refused.
Outcome<std::optional<ShowSource>> OpenShowSource(const std::string& argument);

// The .SPT files of a folder and the folders below it, as ShowSource lists them. Only the first
// 10,000 entries are looked at, so that a folder given by mistake (a home folder) costs little.
std::vector<std::string> ScriptsInFolder(const std::filesystem::path& folder);
// The same for a folder in memory.
std::vector<std::string> ScriptsInTree(const platform::MemoryTree& files);

// The script `wanted` names, as the page matches its `script` attribute: a whole path, case
// aside and with '\' for '/', else the first whose last part is the same name.
std::optional<std::string> MatchScript(const std::vector<std::string>& scripts,
                                       std::string_view wanted);

// "A.SPT, B.SPT and SUB/C.SPT", escaped for the terminal.
std::string ListScripts(const std::vector<std::string>& scripts);

// Plays `script`, one of the source's, as the page plays it: in its own folder, with the drive
// C: standing for the source's top unless --root says otherwise.
void PlayScriptOf(const ShowSource& source, const std::string& script, AppOptions& options);

// When the options leave a choice of scripts to the viewer: lets the viewer choose in a window
// and plays the one chosen. False when the viewer closed the list without choosing; an Exit
// when no window can be opened.
Outcome<bool> ChooseScript(AppOptions& options, std::ostream& err);

}  // namespace vortelle::app
