/*
 * Lists a script's chapters by reading it with ScriptFile, folding each line and matching it as a
 * command; each FADE or CLR line becomes a chapter with its raw text and line number.
 */
#include "runner/chapters.hpp"

#include <optional>
#include <utility>

#include "runner/interpreter.hpp"
#include "runner/script_commands.hpp"
#include "runner/script_file.hpp"
#include "show/show_errors.hpp"

namespace vortelle::runner {

bool IsChapterLine(std::string_view folded_line) {
  const std::optional<CommandKind> kind = MatchCommand(folded_line);
  return kind == CommandKind::Fade || kind == CommandKind::Clr;
}

std::vector<Chapter> ListChapters(std::unique_ptr<std::istream> script) {
  std::vector<Chapter> chapters;
  ScriptFile file(std::move(script));
  // Numbers start at 1 and advance once per line read, whether or not it matches.
  for (int64_t number = 1; !file.AtEnd(); ++number) {
    std::string line;
    try {
      line = file.ReadLine();
    } catch (const show::FatalError&) {
      // A failed read ends the listing, keeping the chapters found before it.
      break;
    }
    if (IsChapterLine(FoldLine(line))) chapters.push_back({number, std::move(line)});
  }
  return chapters;
}

}  // namespace vortelle::runner
