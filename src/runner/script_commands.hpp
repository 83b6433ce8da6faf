#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vortelle::runner {

// The 22 commands of a script.
enum class CommandKind {
  Load,
  Fade,
  Clr,
  MouseOn,
  MouseOff,
  Loop,
  ItalicsOn,
  ItalicsOff,
  BoldOn,
  BoldOff,
  Size,
  Kalid,
  Color,
  At,
  Locate,
  Print,
  Fprnt,
  Pause,
  Delay,
  Send,
  Clear,
  Border,
};

struct CommandName {
  std::string_view keyword;
  CommandKind kind;
};

// In the order of testing. No keyword begins another, so at most one matches.
inline constexpr std::array<CommandName, 22> kCommandNames = {{
    {"LOAD", CommandKind::Load},
    {"FADE", CommandKind::Fade},
    {"CLR", CommandKind::Clr},
    {"MOUSE ON", CommandKind::MouseOn},
    {"MOUSE OFF", CommandKind::MouseOff},
    {"LOOP", CommandKind::Loop},
    {"ITALICS ON", CommandKind::ItalicsOn},
    {"ITALICS OFF", CommandKind::ItalicsOff},
    {"BOLD ON", CommandKind::BoldOn},
    {"BOLD OFF", CommandKind::BoldOff},
    {"SIZE", CommandKind::Size},
    {"KALID", CommandKind::Kalid},
    {"COLOR", CommandKind::Color},
    {"AT", CommandKind::At},
    {"LOCATE", CommandKind::Locate},
    {"PRINT", CommandKind::Print},
    {"FPRNT", CommandKind::Fprnt},
    {"PAUSE", CommandKind::Pause},
    {"DELAY", CommandKind::Delay},
    {"SEND", CommandKind::Send},
    {"CLEAR", CommandKind::Clear},
    {"BORDER", CommandKind::Border},
}};

// The command a folded line begins with, or nothing: the player skips such a line.
std::optional<CommandKind> MatchCommand(std::string_view folded_line);
std::string_view Keyword(CommandKind kind);

// The characters an argument was read from, counted from 1 and both included. A piece read to
// the end of the line ends at the line's length; one that begins beyond the end is empty
// (last < first).
struct Columns {
  int first = 0;
  int last = -1;
};

// A command and its arguments, exactly as the interpreter reads them from the folded line; the
// views point into that line.
struct ScriptCommand {
  CommandKind kind = CommandKind::Pause;
  // LOAD: the file name; PRINT and FPRNT: the text; LOCATE: the horizontal word.
  std::string_view text;
  // LOCATE: the vertical word, without the one blank after the comma.
  std::string_view word;
  // LOAD: the slot; FADE and CLR: the effect; COLOR: the text colour; AT: the row; KALID,
  // DELAY, SEND, CLEAR: the number; BORDER: the colour as written, before it is kept to 0..15.
  int16_t number = 0;
  // CLR: the colour; COLOR: the background colour; AT: the column.
  int16_t second = 0;
  // SIZE: the text size it sets (a size of exactly 0 sets 1).
  double size = 1.0;
  // COLOR, AT and LOCATE: the column of the first comma; CLR: of the first comma from column 4
  // on. 0 when there is none.
  int comma = 0;
  // Where each argument was read from.
  Columns text_columns;
  Columns word_columns;
  Columns number_columns;
  Columns second_columns;
};

// Reads a command's arguments from its columns. A line that cannot supply a position its
// command reads throws the fatal error "Illegal function call", a LOAD line without a blank
// after the name throws the ERROR report, and a number beyond 16 bits throws "Overflow".
ScriptCommand ReadCommand(CommandKind kind, std::string_view folded_line);

// BORDER keeps its colour within the palette.
int16_t BorderColour(int16_t written);
// SEND and CLEAR reach only the first five slots; other numbers do nothing.
bool IsSlotForSendOrClear(int16_t n);

}  // namespace vortelle::runner
