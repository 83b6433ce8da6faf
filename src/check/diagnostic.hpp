#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vortelle::check {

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

// The form compilers use: "FILE:LINE:COLUMN: error: message", then the line and a caret under
// the column.
std::string FormatDiagnostic(const Diagnostic& diagnostic, std::string_view raw_line);

}  // namespace vortelle::check
