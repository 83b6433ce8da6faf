#include "runner/script_commands.hpp"

#include <algorithm>

#include "runner/interpreter.hpp"
#include "runner/number_reader.hpp"
#include "show/show_errors.hpp"

namespace vortelle::runner {

namespace {

constexpr char kBlank = ' ';

// Character positions count from 1; P is the first comma's, 0 when the line has none. Lines are
// limited to ScriptFile::kMaxLineBytes, so every position fits an int.
int CommaPosition(std::string_view line) {
  size_t comma = line.find(',');
  return comma == std::string_view::npos ? 0 : static_cast<int>(comma) + 1;
}
int Length(std::string_view line) { return static_cast<int>(line.size()); }

[[noreturn]] void IllegalFunctionCall() { throw show::FatalError(show::kIllegalFunctionCall); }

// The columns of a piece as Piece and PieceFrom cut it: from `first` (at least 1) to `last`,
// cut at the end of the line.
Columns Span(std::string_view line, int first, int last) {
  first = std::max(first, 1);
  return {first, std::min(last, Length(line))};
}
Columns SpanFrom(std::string_view line, int first) { return Span(line, first, Length(line)); }

// A rounded number from a piece, with the columns it was read from.
int16_t ReadAt(std::string_view line, int first, int last, Columns& columns) {
  columns = Span(line, first, last);
  return ReadRounded(Piece(line, first, last));
}
int16_t ReadFrom(std::string_view line, int first, Columns& columns) {
  columns = SpanFrom(line, first);
  return ReadRounded(PieceFrom(line, first));
}

// The text of PRINT and FPRNT: characters 8 to L - 1. Shorter than 8 characters, the line cannot
// supply them.
void ReadTextField(std::string_view line, ScriptCommand& command) {
  if (line.size() < 8) IllegalFunctionCall();
  command.text = Piece(line, 8, Length(line) - 1);
  command.text_columns = Span(line, 8, Length(line) - 1);
}

// The two numbers of COLOR and AT: the two characters before the first comma, and everything
// after it.
void ReadNumberPair(std::string_view line, ScriptCommand& command) {
  int p = CommaPosition(line);
  if (p == 0) IllegalFunctionCall();
  command.comma = p;
  command.number = ReadAt(line, p - 2, p - 1, command.number_columns);
  command.second = ReadFrom(line, p + 1, command.second_columns);
}

void ReadLoad(std::string_view line, ScriptCommand& command) {
  // The fifth character, normally the blank after the keyword, is skipped whatever it is.
  std::string_view piece = PieceFrom(line, 6);
  size_t blank = piece.find(kBlank);
  if (blank == std::string_view::npos) ReportError();
  command.text = piece.substr(0, blank);
  command.text_columns = Span(line, 6, 6 + static_cast<int>(blank) - 1);
  command.number = ReadFrom(line, 6 + static_cast<int>(blank) + 1, command.number_columns);
}

// CLR's effect, from characters 4 and 5, and its colour: the two characters after the first
// comma from character 4 on (without a comma, characters 1 and 2, which read as 0).
void ReadClr(std::string_view line, ScriptCommand& command) {
  command.number = ReadAt(line, 4, 5, command.number_columns);
  const size_t comma = line.size() > 3 ? line.find(',', 3) : std::string_view::npos;
  const int after = comma == std::string_view::npos ? 0 : static_cast<int>(comma) + 1;
  command.comma = after;
  command.second = ReadAt(line, after + 1, after + 2, command.second_columns);
}

void ReadLocate(std::string_view line, ScriptCommand& command) {
  int p = CommaPosition(line);
  if (p == 0 || p == 7) IllegalFunctionCall();
  command.comma = p;
  command.text = Piece(line, 8, p - 1);
  command.text_columns = Span(line, 8, p - 1);
  int vertical_first = p + 1;
  if (Piece(line, vertical_first, vertical_first) == " ") ++vertical_first;
  command.word = PieceFrom(line, vertical_first);
  command.word_columns = SpanFrom(line, vertical_first);
}

void ReadSize(std::string_view line, ScriptCommand& command) {
  if (line.size() == 4) IllegalFunctionCall();
  command.number_columns = SpanFrom(line, 6);
  double size = ReadNumber(PieceFrom(line, 6));
  command.size = size == 0.0 ? 1.0 : size;
}

}  // namespace

std::optional<CommandKind> MatchCommand(std::string_view folded_line) {
  for (const CommandName& command : kCommandNames) {
    if (folded_line.starts_with(command.keyword)) return command.kind;
  }
  return std::nullopt;
}

std::string_view Keyword(CommandKind kind) {
  for (const CommandName& command : kCommandNames) {
    if (command.kind == kind) return command.keyword;
  }
  return {};
}

ScriptCommand ReadCommand(CommandKind kind, std::string_view line) {
  ScriptCommand command;
  command.kind = kind;
  switch (kind) {
    case CommandKind::Load:
      ReadLoad(line, command);
      break;
    case CommandKind::Fade:
      command.number = ReadAt(line, 7, 8, command.number_columns);
      break;
    case CommandKind::Clr:
      ReadClr(line, command);
      break;
    case CommandKind::Size:
      ReadSize(line, command);
      break;
    case CommandKind::Kalid:
    case CommandKind::Clear:
      command.number = ReadFrom(line, 7, command.number_columns);
      break;
    case CommandKind::Color:
    case CommandKind::At:
      ReadNumberPair(line, command);
      break;
    case CommandKind::Locate:
      ReadLocate(line, command);
      break;
    case CommandKind::Print:
    case CommandKind::Fprnt:
      ReadTextField(line, command);
      break;
    case CommandKind::Delay:
      command.number = ReadAt(line, 7, 8, command.number_columns);
      break;
    case CommandKind::Send:
      command.number = ReadFrom(line, 6, command.number_columns);
      break;
    case CommandKind::Border:
      command.number = ReadAt(line, 8, 9, command.number_columns);
      break;
    case CommandKind::MouseOn:
    case CommandKind::MouseOff:
    case CommandKind::Loop:
    case CommandKind::ItalicsOn:
    case CommandKind::ItalicsOff:
    case CommandKind::BoldOn:
    case CommandKind::BoldOff:
    case CommandKind::Pause:
      break;
  }
  return command;
}

int16_t BorderColour(int16_t written) { return std::clamp<int16_t>(written, 0, 15); }

bool IsSlotForSendOrClear(int16_t n) { return n >= 1 && n <= 5; }

}  // namespace vortelle::runner
