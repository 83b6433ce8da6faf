/*
 * Checks a show script without playing it; CheckShow only builds a ScriptChecker and runs it. Run
 * sets up the state that start-up gives the script, resolves and opens the script, then reads it
 * line by line. CheckLine matches each folded line to a command and reads its arguments with the
 * interpreter's own reader. It applies the command to the checker's screen, settings and fonts,
 * then calls the check that CheckFor picks. Findings go to the report handler as they are found,
 * and after_line, when set, sees the state after each command. Lines after a LOOP are only counted
 * and are reported once at the end.
 */
#include "check/checker.hpp"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "check/script_checker.hpp"
#include "check/wording.hpp"
#include "platform/text.hpp"
#include "runner/command_settings.hpp"
#include "runner/file_problems.hpp"
#include "runner/interpreter.hpp"
#include "runner/script_file.hpp"
#include "runner/start_up.hpp"
#include "runner/waits.hpp"
#include "show/show_errors.hpp"

namespace vortelle::check {

namespace {

namespace fs = std::filesystem;

// Only the capitals A to Z count as letters here.
bool IsLetter(char c) { return c >= 'A' && c <= 'Z'; }

}  // namespace

std::string CheckShow(platform::Machine& machine, std::string_view command_tail,
                      const DiagnosticHandler& report, const LineHandler& after_line) {
  ScriptChecker checker(machine, report, after_line);
  return checker.Run(command_tail);
}

// The state the script begins in: start-up's, with the mouse driver's answer of this machine
// and the default font loaded as start-up loads it (its space takes the character spacing of
// that moment).
void ScriptChecker::EnterScript() {
  runner::MouseLayer mouse;
  int16_t mouse_result = 0;
  // The mouse reset comes first because its result feeds the font-load state.
  runner::MouseReset(machine_, mouse, mouse_result);
  runner::EnterFontLoadState(screen_, settings_, fonts_, mouse_result);
  // A failure has already been reported by LoadDefaultFont; checking goes on with the outcome kept
  // in font_loaded_.
  font_loaded_ = LoadDefaultFont();
  runner::EnterScriptState(screen_, settings_);
}

// " (why)" when the DOS services refuse the name rather than miss it, after the message the
// show gives for both.
std::string ScriptChecker::Refused(std::string_view name) const {
  // No reason gives ""; a reason "x" gives " (x)".
  const std::optional<std::string> why = machine_.dos().WhyRefused(name);
  return why ? " (" + *why + ")" : std::string();
}

bool ScriptChecker::LoadDefaultFont() {
  const std::string font_file = std::string(runner::kDefaultFontName) + ".GFN";
  try {
    text::LoadFont(machine_, screen_, fonts_, runner::kDefaultFontName);
    return true;
  } catch (const show::FatalError& error) {
    report_({Severity::Error, 0, 0,
             "the show stops at start-up: the font " + font_file +
                 " cannot be loaded: " + error.message() + Refused(font_file) +
                 runner::OtherFontsHint(machine_.dos(), font_file),
             font_file},
            {});
    return false;
  }
}

std::string ScriptChecker::Run(std::string_view command_tail) {
  EnterScript();
  const std::string script_name = runner::ScriptNameFromTail(command_tail);
  script_path_ = script_name;
  const platform::Result<fs::path> resolved = machine_.dos().Resolve(script_name);
  // When DOS resolves the name, reports name the normalized path of the file found; otherwise they
  // name the text from the command tail.
  if (resolved) script_path_ = resolved->lexically_normal().string();

  std::optional<runner::ScriptFile> script;
  try {
    // This is inside the try, so a FatalError from setting up the slots is reported the same way
    // as a script that cannot be opened.
    slots_.emplace(machine_);
    script.emplace(runner::ScriptFile::Open(machine_.dos(), script_name));
  } catch (const show::FatalError& error) {
    report_(
        {Severity::Error, 0, 0,
         "the script cannot be opened: " + error.message() + Refused(script_name), script_path_},
        {});
    return script_path_;
  }

  while (!script->AtEnd()) {
    // The count goes up before the read, so lines start at 1 and a read error is reported on the
    // line that failed.
    ++line_number_;
    try {
      raw_ = script->ReadLine();
    } catch (const show::FatalError& error) {
      // Cleared so that the report carries no text left from the previous line. Checking stops
      // here, as the show would.
      raw_.clear();
      Error(0, "the show stops here: " + error.message() + " (" + error.detail() + ")");
      break;
    }
    line_ = runner::FoldLine(raw_);
    CheckLine();
  }
  // Runs after a read error as well.
  ReportUnreachable();
  return script_path_;
}

void ScriptChecker::CheckLine() {
  const std::optional<CommandKind> kind = runner::MatchCommand(line_);
  // Once loop_line_ is set, each later line is only counted.
  if (loop_line_ != 0) {
    CountUnreachable(kind.has_value());
    return;
  }
  if (!kind) {
    CheckUnknownLine();
    return;
  }
  // Keeps the first column after the command word as written.
  first_free_ = CheckCommandWord(*kind);
  const std::optional<ScriptCommand> command = ReadArguments(*kind);
  // ReadArguments has already reported why; nothing is applied for this line.
  if (!command) return;
  // The settings change as the interpreter changes them; then the checks look at what the
  // command would draw with them.
  runner::ApplyCommand(*command, {screen_, settings_, fonts_});
  CheckCommand(*command);
  if (after_line_) {
    after_line_({line_number_, screen_, settings_, x_known_, y_known_});
  }
}

// Commands after a LOOP never run: counted, and said once at the end.
void ScriptChecker::CountUnreachable(bool is_command) {
  // Only command lines count; comments and unknown lines after a LOOP are ignored.
  if (!is_command) return;
  // The post-increment makes only the first counted line store its number and its raw text, cut to
  // kShownLineBytes.
  if (unreachable_lines_++ == 0) {
    first_unreachable_ = line_number_;
    first_unreachable_raw_ = raw_.substr(0, kShownLineBytes);
  }
}

void ScriptChecker::ReportUnreachable() {
  if (unreachable_lines_ == 0) return;
  // Plural gets the count after the first line: three unreachable commands pass 2.
  report_({Severity::Warning, first_unreachable_, 0,
           "never runs: LOOP on line " + std::to_string(loop_line_) + " starts the show over, so " +
               (unreachable_lines_ == 1
                    ? std::string("this line never runs")
                    : "this line and the " +
                          Plural(unreachable_lines_ - 1, "command line", "command lines") +
                          " after it never run"),
           script_path_},
          first_unreachable_raw_);
}

// A line that starts with a letter and names no command: the player passes over it without a
// word, which is what a comment is for, and what a misspelt command gets.
void ScriptChecker::CheckUnknownLine() {
  // The word is the run of capitals from column 1, so "PRNT 1" gives "PRNT".
  if (line_.empty() || !IsLetter(line_.front())) return;
  size_t end = 0;
  while (end < line_.size() && IsLetter(line_[end])) ++end;
  const std::string_view word = std::string_view(line_).substr(0, end);
  // Only the exact word REM is taken as a comment; "REMARK" gets the warning.
  if (word == "REM") return;

  std::vector<std::string_view> nearest;
  size_t best = SIZE_MAX;
  bool same_word = false;
  for (const runner::CommandName& command : runner::kCommandNames) {
    std::string_view keyword = command.keyword;
    // Compares with each keyword's first word only. "BOLD" is at distance 0 from every BOLD
    // keyword, so all of them are kept and offered.
    std::string_view keyword_word = keyword.substr(0, keyword.find(' '));
    size_t distance = platform::SpellingDistance(word, keyword_word);
    // BOLD, ITALICS and MOUSE need their second word exactly as written.
    if (distance == 0) same_word = true;
    // Every keyword tied at the smallest distance is kept, and a smaller distance starts the list
    // over.
    if (distance < best) {
      best = distance;
      nearest.clear();
    }
    if (distance == best) nearest.push_back(keyword);
  }
  std::string message = Quoted(word) + " is no command, so the player skips this line";
  // An exact first-word match is always offered, whatever CloseEnough says.
  if (CloseEnough(best, word) || same_word) {
    message += ": did you mean ";
    for (size_t i = 0; i < nearest.size(); ++i) {
      // Three names read "A", "B" or "C"; two read "A" or "B".
      if (i > 0) message += i + 1 == nearest.size() ? " or " : ", ";
      message += Quoted(nearest[i]);
    }
    message += "?";
  } else {
    message += " (begin a comment with REM)";
  }
  Warning(1, std::move(message));
}

// A command word with more letters after it: the player goes by the keyword alone. Returns the
// first column after the word as written.
int ScriptChecker::CheckCommandWord(CommandKind kind) {
  // For example, the keyword PRINT on "PRINTX ..." gives end = 6. The warning goes at column 6 and
  // 7 is returned; without extra letters the result is the keyword's length plus one.
  const std::string_view keyword = runner::Keyword(kind);
  size_t end = keyword.size();
  while (end < line_.size() && IsLetter(line_[end])) ++end;
  if (end > keyword.size()) {
    Warning(static_cast<int>(keyword.size()) + 1,
            Quoted(std::string_view(line_).substr(0, end)) + " runs " + std::string(keyword) +
                ": the player reads the command word only and takes the letters after it for "
                "the columns that follow");
  }
  return static_cast<int>(end) + 1;
}

// The line read by the interpreter's own reader; where it stops the show, why, in words.
std::optional<ScriptCommand> ScriptChecker::ReadArguments(CommandKind kind) {
  const std::string keyword(runner::Keyword(kind));
  try {
    return runner::ReadCommand(kind, line_);
  } catch (const show::ScriptErrorReport&) {
    Error(static_cast<int>(line_.size()) + 1,
          "the show stops here with ERROR: LOAD needs a blank after the file name, then the "
          "slot number");
  } catch (const show::FatalError& error) {
    std::string why;
    // By default the column is the one just past the line's end.
    int column = static_cast<int>(line_.size()) + 1;
    switch (kind) {
      case CommandKind::Color:
      case CommandKind::At:
        why = keyword + " needs a comma between its two numbers";
        break;
      case CommandKind::Locate:
        why = "LOCATE needs a comma between its two words, after column 7";
        // The column is 7 when the comma sits at index 6.
        if (line_.size() >= 7 && line_[6] == ',') column = 7;
        break;
      case CommandKind::Print:
      case CommandKind::Fprnt:
        why = keyword + " reads its text from column 8 on; this line has " +
              Plural(static_cast<int64_t>(line_.size()), "character", "characters");
        break;
      case CommandKind::Size:
        why = "SIZE needs a blank and a number after it";
        break;
      default:
        break;
    }
    // Any message other than an illegal function call is taken to be the number-range error, and
    // column 0 gives no column.
    if (error.message() != show::kIllegalFunctionCall) {
      why = "a number in this line lies beyond -32768 to 32767";
      column = 0;
    }
    Error(column, "the show stops here with \"" + error.message() + "\": " + why);
  }
  return std::nullopt;
}

// Commands with nothing of their own to check give nullptr.
ScriptChecker::CommandCheck ScriptChecker::CheckFor(CommandKind kind) {
  switch (kind) {
    case CommandKind::Load:
      return &ScriptChecker::CheckLoad;
    case CommandKind::Fade:
      return &ScriptChecker::CheckFade;
    case CommandKind::Clr:
      return &ScriptChecker::CheckClr;
    case CommandKind::Size:
      return &ScriptChecker::CheckSize;
    case CommandKind::Kalid:
      return &ScriptChecker::CheckKalid;
    case CommandKind::Color:
      return &ScriptChecker::CheckColor;
    case CommandKind::At:
      return &ScriptChecker::CheckAt;
    case CommandKind::Locate:
      return &ScriptChecker::CheckLocate;
    case CommandKind::Print:
      return &ScriptChecker::CheckPrint;
    case CommandKind::Fprnt:
      return &ScriptChecker::CheckFprnt;
    case CommandKind::Delay:
      return &ScriptChecker::CheckDelay;
    case CommandKind::Send:
      return &ScriptChecker::CheckSend;
    case CommandKind::Clear:
      return &ScriptChecker::CheckClear;
    case CommandKind::Border:
      return &ScriptChecker::CheckBorder;
    case CommandKind::Loop:
      return &ScriptChecker::CheckLoop;
    case CommandKind::MouseOn:
    case CommandKind::MouseOff:
    case CommandKind::ItalicsOn:
    case CommandKind::ItalicsOff:
    case CommandKind::BoldOn:
    case CommandKind::BoldOff:
    case CommandKind::Pause:
      break;
  }
  return nullptr;
}

void ScriptChecker::CheckCommand(const ScriptCommand& command) {
  // Calls the chosen member check on this checker, when there is one.
  if (CommandCheck check = CheckFor(command.kind)) (this->*check)(command);
}

}  // namespace vortelle::check
