#include "check/diagnostic.hpp"

#include <algorithm>
#include <array>

#include "check/wording.hpp"
#include "platform/text.hpp"

namespace vortelle::check {

std::string FormatDiagnostic(const Diagnostic& diagnostic, std::string_view raw_line) {
  static constexpr std::array<const char*, 3> kSeverities = {"error", "warning", "note"};
  std::string text = platform::EscapeForUtf8Terminal(diagnostic.file);
  if (diagnostic.line > 0) {
    // Appended piece by piece: g++ 12 at -O3 misreads ":" + std::to_string(...) as an
    // overlapping copy.
    text += ':';
    text += std::to_string(diagnostic.line);
    if (diagnostic.column > 0) {
      text += ':';
      text += std::to_string(diagnostic.column);
    }
  }
  text += ": ";
  text += kSeverities[static_cast<size_t>(diagnostic.severity)];
  // The message quotes the show and names its files; the report is for a terminal, so what
  // the checker composed passes through the same escaping as its quotes.
  text += ": " + platform::EscapeForUtf8Terminal(diagnostic.message) + "\n";
  if (diagnostic.line <= 0) return text;

  // The line as written, and a caret under the column. Control characters and bytes that are
  // not printable UTF-8 show as blanks, so that the caret stays in place and nothing reaches
  // the terminal as a control; a character of several bytes takes one column.
  const std::string_view shown = raw_line.substr(0, kShownLineBytes);
  std::string line = " ";
  std::string caret = " ";
  const size_t column = diagnostic.column > 0 ? static_cast<size_t>(diagnostic.column) : 0;
  for (size_t i = 0; i < shown.size();) {
    const bool tab = shown[i] == '\t';
    const size_t length = tab ? 1 : platform::PrintableUtf8Length(shown, i);
    if (length == 0) {
      line += ' ';
    } else {
      line.append(shown.substr(i, length));
    }
    if (i + 1 < column) caret += tab ? '\t' : ' ';
    i += std::max<size_t>(length, 1);
  }
  if (raw_line.size() > shown.size()) line += "...";
  text += line + "\n";
  if (column > 0 && column <= shown.size() + 1) text += caret + "^\n";
  return text;
}

}  // namespace vortelle::check
