/*
 * Runs a script line by line. RunScript reads each line, folds it to capitals outside quotes and
 * matches it to a command; lines that match none are skipped silently. ExecuteCommand reads a
 * command's arguments once, applies them through ApplyCommand, then Draw does the drawing, waiting
 * or loading. Control leaves only by ending the show or by exceptions: ShowRestart for LOOP and
 * ScriptErrorReport for ERROR. Fatal errors get the script name, line number and line text
 * attached before they are rethrown. An observer, when set, is told before and after each command
 * line.
 */
#include "runner/interpreter.hpp"

#include <new>
#include <optional>

#include "draw/border.hpp"
#include "draw/kaleidoscope.hpp"
#include "images/image_slots.hpp"
#include "images/pcx_decoder.hpp"
#include "platform/text.hpp"
#include "runner/command_settings.hpp"
#include "runner/script_commands.hpp"
#include "runner/start_up.hpp"
#include "runner/waits.hpp"
#include "show/show_errors.hpp"
#include "text/proportional_text.hpp"
#include "text/rom_text.hpp"
#include "transitions/catalogue.hpp"

namespace vortelle::runner {

namespace {

// Toggles the quote state in FoldLine.
constexpr char kQuote = '"';
// DescribeLine shows at most this many characters of a line, then "...".
constexpr size_t kShownLineChars = 160;

// What a command draws, waits for or loads, once ApplyCommand has set the kept settings.
void Draw(Show& show, const ScriptCommand& command) {
  const show::ShowSettings& s = show.settings;
  switch (command.kind) {
    case CommandKind::Load: {
      // A failed load is only a warning here, and only when show.warnings is set; the show goes
      // on.
      std::string problem =
          images::LoadSlot(show.machine(), *show.slots, command.text, command.number);
      if (!problem.empty() && show.warnings) {
        show.warnings->Warn(std::string(command.text) + ": " + problem,
                            show.script_name + ", line " + std::to_string(show.line_number));
      }
      break;
    }
    case CommandKind::Fade:
      transitions::RunFade(show.machine(), show.transitions, command.number);
      break;
    case CommandKind::Clr:
      transitions::RunClr(show.machine(), show.transitions, show.screen, command.number,
                          command.second);
      break;
    case CommandKind::Loop:
      // RestartShow throws ShowRestart, so control never reaches the KALID call below;
      // Player::RunPass catches it and starts a new pass.
      RestartShow();
    case CommandKind::Kalid:
      // The figure keeps its running position in the settings.
      draw::DrawKaleidoscope(show.machine(), show.settings, command.number);
      break;
    case CommandKind::Print:
      text::PrintRomText(show.machine(), s.AtRow, s.AtColumn, command.text, PrintColours(s));
      break;
    case CommandKind::Fprnt:
      text::DrawText(show.machine(), show.screen, show.fonts, s.TextX, s.TextY, command.text,
                     s.TextColour, s.TextSize);
      break;
    case CommandKind::Pause:
      PauseForInput(show.machine(), show.mouse, s.MouseOn);
      break;
    case CommandKind::Delay:
      DelaySeconds(show.machine(), show.mouse, command.number);
      break;
    case CommandKind::Send:
      // Slot numbers that IsSlotForSendOrClear refuses are ignored without a warning.
      if (IsSlotForSendOrClear(command.number)) {
        images::SendSlot(show.machine().video(), *show.slots, command.number);
      }
      break;
    case CommandKind::Clear:
      if (IsSlotForSendOrClear(command.number)) images::ClearSlot(*show.slots, command.number);
      break;
    case CommandKind::Border:
      draw::DrawBorder(show.machine().video(), s.BorderColour);
      break;
    case CommandKind::MouseOn:
    case CommandKind::MouseOff:
    case CommandKind::ItalicsOn:
    case CommandKind::ItalicsOff:
    case CommandKind::BoldOn:
    case CommandKind::BoldOff:
    case CommandKind::Size:
    case CommandKind::Color:
    case CommandKind::At:
    case CommandKind::Locate:
      break;
  }
}

}  // namespace

// For example, print "Hi" x becomes PRINT "Hi" X. An unclosed quote leaves the rest of the line as
// written.
std::string FoldLine(std::string_view line) {
  std::string folded(line);
  bool inside = false;
  for (char& c : folded) {
    if (c == kQuote) inside = !inside;
    if (!inside) c = platform::AsciiUpper(c);
  }
  return folded;
}

// Unlike RunScript, this adds no error location and makes no observer calls.
bool ExecuteLine(Show& show) {
  const std::optional<CommandKind> kind = MatchCommand(show.line);
  if (!kind) return false;
  ExecuteCommand(show, *kind);
  return true;
}

void ExecuteCommand(Show& show, CommandKind kind) {
  // The command is read once, so ApplyCommand and Draw see the same arguments.
  const ScriptCommand command = ReadCommand(kind, show.line);
  ApplyCommand(command, {show.screen, show.settings, show.fonts});
  Draw(show, command);
}

void ReportError() { throw show::ScriptErrorReport{}; }

void RestartShow() { throw show::ShowRestart{}; }

std::string DescribeLine(std::string_view script_name, int64_t line_number, std::string_view line) {
  std::string text(script_name);
  text += ", line " + std::to_string(line_number) + ": ";
  text += platform::EscapeUnprintable(line.substr(0, kShownLineChars));
  if (line.size() > kShownLineChars) text += "...";
  return text;
}

void RunScript(Show& show) {
  for (;;) {
    // Checked before the count goes up, so line_number counts only lines actually read.
    if (show.script->AtEnd()) EndShow(show.machine(), "end of script");
    ++show.line_number;
    try {
      // A read failure keeps its own detail, prefixed with the script name and line number.
      show.raw_line = show.script->ReadLine();
    } catch (show::FatalError& error) {
      error.set_detail(show.script_name + ", line " + std::to_string(show.line_number) + ": " +
                       error.detail());
      throw;
    }
    try {
      show.line = FoldLine(show.raw_line);
      const std::optional<CommandKind> kind = MatchCommand(show.line);
      if (!kind) continue;
      if (show.observer) show.observer->LineStarted(show);
      ExecuteCommand(show, *kind);
    } catch (show::FatalError& error) {
      // A detail set deeper in a command is kept; only an empty one gets the line's description.
      if (error.detail().empty()) {
        error.set_detail(DescribeLine(show.script_name, show.line_number, show.raw_line));
      }
      throw;
    } catch (const std::bad_alloc&) {
      // Running out of memory becomes the show's Out of memory fatal error, with the line it
      // happened on.
      throw show::FatalError(show::kOutOfMemory,
                             DescribeLine(show.script_name, show.line_number, show.raw_line));
    }
    // Reached only after a matched command has finished; skipped lines get no observer calls at
    // all.
    if (show.observer) show.observer->LineFinished(show);
  }
}

}  // namespace vortelle::runner
