#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/machine.hpp"

namespace vortelle::runner {

enum class Severity { Error, Warning, Note };

// One finding about a show. Errors are what stops the show; warnings what plays otherwise than
// it reads; notes add to the finding before them or say something worth knowing.
struct Diagnostic {
  Severity severity = Severity::Warning;
  int64_t line = 0;  // from 1; 0 when it is about a whole file
  int column = 0;    // from 1 (a byte of the line); 0 for the whole line
  std::string message;
  std::string file;  // the file it is about: the script as found, or the font
};

// Receives the findings in the order of the script's lines, with the line as written.
using DiagnosticHandler = std::function<void(const Diagnostic&, std::string_view raw_line)>;

// Reads the show that `command_tail` names, as start-up and the interpreter would (the same
// name rules, the same reading of every line, the same picture slots, memory and font), and
// reports every mistake it can find without playing it. Returns the script's path as found, for
// messages; the script name itself when it cannot be opened.
std::string CheckShow(platform::Machine& machine, std::string_view command_tail,
                      const DiagnosticHandler& report);

// What playing the show found: the exit code, how it ended, the last line it started (0 before
// the first) and the tick count at the end.
struct CheckedRun {
  int exit_code = 0;
  std::string how;
  int64_t line_number = 0;
  std::string raw_line;
  uint32_t ticks = 0;
};

// Plays one pass of the show on the machine, whose host decides how time and input go; the exit
// paths write their messages to the machine's streams as ever.
CheckedRun RunShowForCheck(platform::Machine& machine, std::string_view command_tail);

// The form compilers use: "FILE:LINE:COLUMN: error: message", then the line and a caret under
// the column.
std::string FormatDiagnostic(const Diagnostic& diagnostic, std::string_view raw_line);

}  // namespace vortelle::runner
