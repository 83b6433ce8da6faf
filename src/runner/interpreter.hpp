#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runner/command_settings.hpp"
#include "runner/show.hpp"

namespace vortelle::runner {

// Reads the open script line by line, runs each line's command to completion, and never returns:
// the end of the script and Esc end the show, LOOP restarts it, failures end it with their report.
[[noreturn]] void RunScript(Show& show);

// Upper-cases a to z outside double quotes; the quote state starts outside on every line.
std::string FoldLine(std::string_view line);

// Runs the command that show.line (already folded) begins with; false when it matches none.
bool ExecuteLine(Show& show);
// Runs show.line as the command it begins with: reads its arguments once, applies them to the
// kept settings, then draws.
void ExecuteCommand(Show& show, CommandKind kind);

// "ERROR": ends the show at once, without EndShow.
[[noreturn]] void ReportError();
// LOOP: throws this pass away; start-up runs again from its first step.
[[noreturn]] void RestartShow();

// Where a fatal error happened, for its report: "VORTELLE.SPT, line 3: COLOR 14". Control
// characters and bytes above 127 are shown as \xNN, and a very long line is shortened.
std::string DescribeLine(std::string_view script_name, int64_t line_number, std::string_view line);

}  // namespace vortelle::runner
