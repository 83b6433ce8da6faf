#include "check/diagnostic.hpp"

#include <array>

#include "check/wording.hpp"

namespace vortelle::check {

std::string FormatDiagnostic(const Diagnostic& diagnostic, std::string_view raw_line) {
  static constexpr std::array<const char*, 3> kSeverities = {"error", "warning", "note"};
  std::string text = diagnostic.file;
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
  text += ": " + diagnostic.message + "\n";
  if (diagnostic.line <= 0) return text;

  // The line as written, and a caret under the column. Control characters show as blanks so
  // that the caret stays in place; UTF-8 continuation bytes take no column of their own.
  const std::string_view shown = raw_line.substr(0, kShownLineBytes);
  std::string line = " ";
  std::string caret = " ";
  const size_t column = diagnostic.column > 0 ? static_cast<size_t>(diagnostic.column) : 0;
  for (size_t i = 0; i < shown.size(); ++i) {
    const auto byte = static_cast<unsigned char>(shown[i]);
    const bool continuation = (byte & 0xC0) == 0x80;
    line += byte == '\t' ? '\t' : (byte < 0x20 || byte == 0x7F) ? ' ' : shown[i];
    if (i + 1 < column && !continuation) caret += byte == '\t' ? '\t' : ' ';
  }
  if (raw_line.size() > shown.size()) line += "...";
  text += line + "\n";
  if (column > 0 && column <= shown.size() + 1) text += caret + "^\n";
  return text;
}

}  // namespace vortelle::check
