#include "app/show_source.hpp"

#include <algorithm>
#include <system_error>
#include <utility>

#include "app/command_line.hpp"
#include "app/show_zip.hpp"
#include "platform/text.hpp"

#if VORTELLE_HAVE_WINDOW
#include "hosts/window/script_chooser.hpp"
#include "hosts/window/window_host.hpp"
#endif

namespace vortelle::app {

namespace fs = std::filesystem;

namespace {

// Counts folders as well as files.
constexpr int kMostEntriesLooked = 10'000;

// ".SPT" alone is not a script name: at least one character must come before the extension, whose
// case is ignored.
bool IsScriptName(std::string_view name) {
  return name.size() > 4 && platform::EqualsIgnoringAsciiCase(name.substr(name.size() - 4), ".SPT");
}

// "SUB/C.SPT" gives "C.SPT"; a path with no '/' is returned whole.
std::string_view LastPart(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string Slashed(std::string_view path) {
  std::string text(path);
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

}  // namespace

std::vector<std::string> ScriptsInFolder(const fs::path& folder) {
  std::vector<std::string> scripts;
  std::error_code ec;
  int seen = 0;
  // The walk ends at its first error, or once kMostEntriesLooked entries have been counted. ++seen
  // counts each entry before it is looked at. Folders that cannot be read are skipped instead of
  // ending the walk.
  for (fs::recursive_directory_iterator
           it(folder, fs::directory_options::skip_permission_denied, ec),
       end;
       !ec && it != end && ++seen <= kMostEntriesLooked; it.increment(ec)) {
    std::error_code type_ec;
    // The name is tested first, needing no call to the file system. A type that cannot be read
    // only skips this entry, because it has its own error code.
    if (!IsScriptName(it->path().filename().string()) || !it->is_regular_file(type_ec)) continue;
    // Relative to the folder, with '/' between parts: folder/SUB/C.SPT gives "SUB/C.SPT".
    scripts.push_back(it->path().lexically_relative(folder).generic_string());
  }
  std::sort(scripts.begin(), scripts.end());
  return scripts;
}

std::vector<std::string> ScriptsInTree(const platform::MemoryTree& files) {
  std::vector<std::string> scripts = files.Files();
  // Keeps the paths whose last part passes IsScriptName.
  std::erase_if(scripts, [](const std::string& path) { return !IsScriptName(LastPart(path)); });
  return scripts;
}

std::optional<std::string> MatchScript(const std::vector<std::string>& scripts,
                                       std::string_view wanted) {
  // Backslashes become '/', so "SUB\C.SPT" compares equal to "SUB/C.SPT".
  const std::string path = Slashed(wanted);
  for (const std::string& script : scripts) {
    if (platform::EqualsIgnoringAsciiCase(script, path)) return script;
  }
  // Reached only when no whole path matches. The first script in list order with the same last
  // part wins, so "C.SPT" finds "SUB/C.SPT" even when another folder also holds a C.SPT.
  for (const std::string& script : scripts) {
    if (platform::EqualsIgnoringAsciiCase(LastPart(script), LastPart(path))) return script;
  }
  return std::nullopt;
}

std::string ListScripts(const std::vector<std::string>& scripts) {
  std::string text;
  for (size_t i = 0; i < scripts.size(); ++i) {
    // Three names give "A, B and C", two give "A and B", and one gives just that name.
    if (i > 0) text += i + 1 == scripts.size() ? " and " : ", ";
    text += platform::EscapeUnprintable(scripts[i]);
  }
  return text;
}

Outcome<std::optional<ShowSource>> OpenShowSource(const std::string& argument) {
  std::error_code ec;
  const fs::path path = argument;
  ShowSource source;
  source.given = argument;
  // Errors from is_directory and exists land in ec and read as false, so a path that cannot be
  // examined gives no source instead of throwing.
  if (fs::is_directory(path, ec)) {
    source.top = path;
    source.scripts = ScriptsInFolder(path);
    return std::optional<ShowSource>(std::move(source));
  }
  // Neither a folder nor a zip: no source and no failure, so the argument is taken for something
  // else, such as a script.
  if (!fs::exists(path, ec) || !LooksLikeZip(path)) return std::optional<ShowSource>();
  platform::Result<ShowZip> zip = ReadShowZipFile(path);
  if (!zip) {
    return Failure(platform::EscapeUnprintable(argument) +
                   " cannot be played: " + zip.error().message);
  }
  source.top = zip->files->Root();
  source.scripts = ScriptsInTree(*zip->files);
  for (const std::string& left_out : zip->left_out) {
    source.notes.push_back(platform::EscapeUnprintable(argument) + ": left out " + left_out);
  }
  // Moved last, since zip->files is used above.
  source.files = std::move(zip->files);
  return std::optional<ShowSource>(std::move(source));
}

void PlayScriptOf(const ShowSource& source, const std::string& script, AppOptions& options) {
  const fs::path inside = fs::path(script).parent_path();
  // A script "SUB/C.SPT" runs in top/SUB as "C.SPT"; one at the top runs in top itself.
  options.directory = inside.empty() ? source.top : source.top / inside;
  options.script = std::string(LastPart(script));
  options.files = source.files;
  // As the page mounts the whole archive: a script in a folder of it still reaches the top.
  if (!source.files && options.root.empty()) options.root = source.top;
  // The script is now settled, so a later ChooseScript call does nothing.
  options.choose_script = false;
}

Outcome<bool> ChooseScript(AppOptions& options, [[maybe_unused]] std::ostream& err) {
  // True means go on playing, both when there is nothing to choose and after a choice. False only
  // comes when the window closed without a choice.
  if (!options.choose_script || !options.source) return true;
#if VORTELLE_HAVE_WINDOW
  const ShowSource& source = *options.source;
  hosts::WindowOptions window;
  window.aspect = options.square_pixels ? hosts::Aspect::Square : hosts::Aspect::Monitor4x3;
  window.scale = options.scale;
  window.fullscreen = options.fullscreen;
  window.show_name = platform::EscapeUnprintable(fs::path(source.given).filename().string());
  window.notes = &err;
  const std::string heading =
      window.show_name + " holds " + std::to_string(source.scripts.size()) + " shows. Which one?";
  platform::Result<std::optional<size_t>> chosen =
      hosts::ChooseInWindow(window, heading, source.scripts);
  if (!chosen) return Failure(chosen.error().message);
  if (!*chosen) return false;
  // The chosen value indexes source.scripts, the list shown in the window.
  PlayScriptOf(source, source.scripts[**chosen], options);
  return true;
#else
  return Failure("this build has no window to choose a script in; say which with --script NAME");
#endif
}

}  // namespace vortelle::app
