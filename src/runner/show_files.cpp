#include "runner/show_files.hpp"

#include <algorithm>
#include <optional>

#include "runner/interpreter.hpp"
#include "runner/script_commands.hpp"
#include "runner/script_file.hpp"
#include "runner/start_up.hpp"
#include "show/show_errors.hpp"

namespace vortelle::runner {

std::vector<ShowFile> ShowFiles(const platform::Dos& dos, std::string_view script_name) {
  std::vector<ShowFile> files;
  const auto add = [&](std::string_view name, const char* role) {
    platform::Result<std::filesystem::path> found = dos.Resolve(name);
    if (!found) return;
    const bool known = std::any_of(files.begin(), files.end(),
                                   [&](const ShowFile& file) { return file.path == *found; });
    if (!known) files.push_back({std::move(*found), role});
  };
  add(script_name, "the show's script");
  add(std::string(kDefaultFontName) + ".GFN", "the show's font");
  try {
    ScriptFile script = ScriptFile::Open(dos, script_name);
    while (!script.AtEnd()) {
      const std::string line = FoldLine(script.ReadLine());
      if (MatchCommand(line) != CommandKind::Load) continue;
      try {
        add(ReadCommand(CommandKind::Load, line).text, "a picture the show loads");
      } catch (const show::ShowExit&) {
        // A LOAD line the interpreter cannot read loads nothing.
      }
    }
  } catch (const show::ShowExit&) {
    // A script that cannot be opened or read on: the files found so far are all it reads.
  }
  return files;
}

}  // namespace vortelle::runner
