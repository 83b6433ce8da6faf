#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/checker.hpp"
#include "images/image_slots.hpp"
#include "platform/machine.hpp"
#include "runner/script_commands.hpp"
#include "show/screen_state.hpp"
#include "show/show_settings.hpp"
#include "text/gfn_font.hpp"
#include "text/proportional_text.hpp"

namespace vortelle::check {

using runner::Columns;
using runner::CommandKind;
using runner::ScriptCommand;

// Walks a script as the interpreter would, line by line, keeping the settings through the
// interpreter's own ApplyCommand, and says what each line would do that its author may not
// expect. The walk and the reading of each line are in checker.cpp; what is checked for each
// command is in command_checks.cpp (numbers and columns), text_checks.cpp (PRINT, FPRNT,
// LOCATE) and picture_checks.cpp (LOAD).
class ScriptChecker {
 public:
  ScriptChecker(platform::Machine& machine, const DiagnosticHandler& report,
                const LineHandler& after_line)
      : machine_(machine), report_(report), after_line_(after_line) {}

  // Checks the show; returns the script's path as found.
  std::string Run(std::string_view command_tail);

 private:
  using CommandCheck = void (ScriptChecker::*)(const ScriptCommand&);

  void Report(Severity severity, int column, std::string message) {
    report_({severity, line_number_, column, std::move(message), script_path_}, raw_);
  }
  void Error(int column, std::string message) {
    Report(Severity::Error, column, std::move(message));
  }
  void Warning(int column, std::string message) {
    Report(Severity::Warning, column, std::move(message));
  }
  void Note(int column, std::string message) { Report(Severity::Note, column, std::move(message)); }

  // The walk (checker.cpp).
  void EnterScript();
  bool LoadDefaultFont();
  std::string Refused(std::string_view name) const;
  void CheckLine();
  void CountUnreachable(bool is_command);
  void ReportUnreachable();
  void CheckUnknownLine();
  int CheckCommandWord(CommandKind kind);
  std::optional<ScriptCommand> ReadArguments(CommandKind kind);
  void CheckCommand(const ScriptCommand& command);
  static CommandCheck CheckFor(CommandKind kind);

  // Helpers for the command checks (command_checks.cpp).
  // Characters the command never reads: the first non-blank column from `first` to `last`
  // (cut at the end of the line), or 0.
  int FirstUnread(int first, int last) const;
  // A number read from two fixed columns with something left outside them: says what the
  // player reads, and how to write it. True when it said something.
  bool CheckFixedNumber(const ScriptCommand& command, std::string_view what,
                        std::string_view consequence);
  void CheckColour(int column, int16_t colour, std::string_view what);

  // One function per command that has something to check.
  void CheckFade(const ScriptCommand& command);
  void CheckClr(const ScriptCommand& command);
  void CheckSize(const ScriptCommand& command);
  void CheckKalid(const ScriptCommand& command);
  void CheckColor(const ScriptCommand& command);
  void CheckAt(const ScriptCommand& command);
  void CheckDelay(const ScriptCommand& command);
  void CheckSend(const ScriptCommand& command);
  void CheckClear(const ScriptCommand& command);
  void CheckBorder(const ScriptCommand& command);
  void CheckLoop(const ScriptCommand& command);
  // text_checks.cpp
  void CheckLocate(const ScriptCommand& command);
  void CheckPrint(const ScriptCommand& command);
  void CheckFprnt(const ScriptCommand& command);
  void CheckQuotes(const ScriptCommand& command);
  void CheckGlyphs(const ScriptCommand& command);
  void CheckWhereTextLands(const ScriptCommand& command);
  void CheckCentred(const ScriptCommand& command, const text::TextBox& box,
                    const std::string& at_size);
  int OffMiddle(const text::TextBox& box) const;
  std::string CentredText(std::string_view text, int off) const;
  // picture_checks.cpp
  void CheckLoad(const ScriptCommand& command);
  std::optional<std::string> LoadProblem(const ScriptCommand& command);
  void CheckPictureHeader(const std::string& name, const std::vector<uint8_t>& bytes, int column);
  std::optional<std::string> LoadSlot(const ScriptCommand& command, bool found_problem);
  std::string NearestName(std::string_view file_name) const;

  platform::Machine& machine_;
  const DiagnosticHandler& report_;
  const LineHandler& after_line_;

  // What the show keeps from line to line, as the interpreter keeps it.
  show::ScreenState screen_;
  show::ShowSettings settings_;
  text::FontTable fonts_;
  bool font_loaded_ = false;
  std::optional<images::SlotTable> slots_;
  std::array<bool, images::SlotTable::kSlots + 1> holds_picture_{};
  // After KALID, a placement word that matches nothing keeps a position the figure chose.
  bool x_known_ = true;
  bool y_known_ = true;

  int64_t line_number_ = 0;
  std::string raw_;
  std::string line_;
  int first_free_ = 0;  // the first column after the command word as written
  std::string script_path_;
  int64_t loop_line_ = 0;
  int64_t first_unreachable_ = 0;
  int64_t unreachable_lines_ = 0;
  std::string first_unreachable_raw_;
};

}  // namespace vortelle::check
