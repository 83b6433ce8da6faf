// What the checker says about the commands that take numbers: which columns the player reads
// them from, and what the numbers do.
#include <algorithm>
#include <string>

#include "check/script_checker.hpp"
#include "check/wording.hpp"
#include "platform/rom_font.hpp"
#include "runner/number_reader.hpp"
#include "text/proportional_text.hpp"
#include "transitions/catalogue.hpp"

namespace vortelle::check {

namespace {

// Text columns are character cells eight pixels wide across the screen, so PRINT and AT positions
// are checked against this count.
constexpr int kTextColumns = platform::kScreenWidth / 8;
// Text rows are as many as whole ROM-font characters fit down the screen.
constexpr int kTextRows = platform::kScreenHeight / platform::kRomFontHeight;
constexpr int kLastColour = 15;
constexpr int kLastSendSlot = 5;
// FADE, DELAY and BORDER read their number from two fixed columns.
constexpr int kFixedNumberWidth = 2;

// Only a space counts as blank, so a tab left outside a command's columns is reported as an unread
// character.
bool IsBlank(char c) { return c == ' '; }

// The column a warning about the number points at, kept at 1 or more so that a command without
// number columns still gets a caret on the line.
int NumberColumn(const ScriptCommand& command) { return std::max(command.number_columns.first, 1); }

}  // namespace

// Columns count from 1, so column c is line_[c - 1]. The range is cut to the line's length and
// starts at 1 at the least; an empty range, or one of blanks only, gives 0, which the callers read
// as false.
int ScriptChecker::FirstUnread(int first, int last) const {
  last = std::min(last, static_cast<int>(line_.size()));
  for (int column = std::max(first, 1); column <= last; ++column) {
    if (!IsBlank(line_[static_cast<size_t>(column) - 1])) return column;
  }
  return 0;
}

// The player reads the number only from columns first and first + 1. It looks for characters
// between the command word and those columns (before) and past them (after); with neither, the
// number is read as written and nothing is said.
bool ScriptChecker::CheckFixedNumber(const ScriptCommand& command, std::string_view what,
                                     std::string_view consequence) {
  const std::string keyword(runner::Keyword(command.kind));
  const int first = command.number_columns.first;
  const int last = first + kFixedNumberWidth - 1;
  const int before = FirstUnread(first_free_, first - 1);
  const int after = FirstUnread(last + 1, static_cast<int>(line_.size()));
  if (before == 0 && after == 0) return false;
  // The number as written, from the first character after the command word.
  const int written_from = before != 0 ? before : FirstUnread(first_free_, last);
  std::string_view written = runner::PieceFrom(std::string_view(line_), written_from);
  // The written number ends at the first blank after it.
  written = written.substr(0, written.find(' '));
  // Digits that begin before the columns read but say the number the player reads ("FADE 05"
  // runs effect 5) are no surprise.
  if (after == 0 && !written.empty() && runner::ReadNumber(written) == command.number) {
    return false;
  }
  const std::string_view read = runner::Piece(line_, first, last);
  std::string message = keyword + " reads " + std::string(what) + " from " +
                        ColumnRange(first, last) + " only (" + Quoted(read) + "), so " +
                        std::string(consequence);
  // A suggestion is given only when the written number fits the two columns. The keyword is padded
  // with blanks up to column first - 1. For example, with "FADE" and first = 6, one blank gives
  // "FADE 12", which puts "12" in columns 6 and 7.
  if (!written.empty() && written.size() <= static_cast<size_t>(kFixedNumberWidth)) {
    message += ": write " +
               Quoted(keyword + std::string(static_cast<size_t>(first - 1) - keyword.size(), ' ') +
                      std::string(written));
  }
  // The caret goes to the stray characters before the columns if there are any, otherwise to those
  // after.
  Warning(before != 0 ? before : after, std::move(message));
  return true;
}

void ScriptChecker::CheckColour(int column, int16_t colour, std::string_view what) {
  if (colour >= 0 && colour <= kLastColour) return;
  Warning(column, std::string(what) + " " + std::to_string(colour) +
                      " is no colour of the palette (0 to 15)");
}

void ScriptChecker::CheckFade(const ScriptCommand& command) {
  // Whether the effect exists decides how the column warning words its consequence.
  const bool runs = transitions::FindFadeEffect(command.number) != nullptr;
  const std::string consequence =
      runs ? "this runs effect " + std::to_string(command.number) : "this runs no effect";
  // A column warning already says which effect runs, so no second warning about the effect number
  // follows.
  if (CheckFixedNumber(command, "its effect", consequence)) return;
  if (!runs) {
    Warning(NumberColumn(command), "FADE " + std::to_string(command.number) +
                                       " runs no effect: the effects are 1 to " +
                                       std::to_string(transitions::kFadeEffects.size()));
  }
}

void ScriptChecker::CheckClr(const ScriptCommand& command) {
  // A comma column of 0 means no comma was found; the caret points one past the end of the line.
  if (command.comma == 0) {
    Warning(static_cast<int>(line_.size()) + 1,
            "CLR has no comma before its colour, so it paints in colour 0: write `CLR e,c`");
    return;
  }
  const int p = command.comma;
  // The effect and the colour are each read from two columns, starting at their first column.
  const int effect_last = command.number_columns.first + kFixedNumberWidth - 1;
  const int colour_last = command.second_columns.first + kFixedNumberWidth - 1;
  // The warnings are tried in turn, and at most one is given per CLR line: characters between the
  // effect's columns and the comma, then characters after the colour's columns, then an unknown
  // effect, then a colour outside the palette. The max keeps the command word itself out of the
  // search.
  if (int unread = FirstUnread(std::max(first_free_, effect_last + 1), p - 1)) {
    Warning(unread, "CLR reads its effect from columns 4 and 5 only (" +
                        Quoted(runner::Piece(line_, command.number_columns.first, effect_last)) +
                        "), so this runs effect " + std::to_string(command.number));
  } else if (int after = FirstUnread(colour_last + 1, static_cast<int>(line_.size()))) {
    Warning(after, "CLR reads its colour from the two characters after the comma only (" +
                       Quoted(runner::Piece(line_, p + 1, colour_last)) +
                       "), so this paints in colour " + std::to_string(command.second));
  } else if (!transitions::FindClrEffect(command.number)) {
    Warning(NumberColumn(command), "CLR " + std::to_string(command.number) +
                                       " paints nothing: the effects are 1 to " +
                                       std::to_string(transitions::kClrEffects.size()));
  } else {
    CheckColour(command.second_columns.first, command.second, "colour");
  }
}

void ScriptChecker::CheckSize(const ScriptCommand& command) {
  if (int unread = FirstUnread(first_free_, command.number_columns.first - 1)) {
    Warning(unread,
            "SIZE reads its number from column 6 on, so this sets size " + SizeText(command.size));
  } else if (!(command.size >= text::kSmallestSize)) {
    // Written as a negation, this also warns for a size that compares false with everything.
    Warning(NumberColumn(command), "FPRNT draws text of a size below 0.001 at size 1");
  }
}

void ScriptChecker::CheckKalid(const ScriptCommand& command) {
  if (int unread = FirstUnread(first_free_, command.number_columns.first - 1)) {
    Warning(unread, "KALID reads its number from column 7 on, so this draws figure " +
                        std::to_string(command.number));
  }
  // KALID hands the text position to the figure whether or not it warned. CheckFprnt sets these
  // flags again when a known placement word follows.
  x_known_ = y_known_ = false;
}

void ScriptChecker::CheckColor(const ScriptCommand& command) {
  if (int unread = FirstUnread(first_free_, command.number_columns.first - 1)) {
    Warning(unread, "COLOR reads the text colour from the two characters before the comma only (" +
                        Quoted(runner::Piece(line_, command.comma - 2, command.comma - 1)) +
                        "), so this sets colour " + std::to_string(command.number));
    // A misread number is already explained, so its range is not checked as well.
    return;
  }
  CheckColour(NumberColumn(command), command.number, "text colour");
  CheckColour(command.second_columns.first, command.second, "background colour");
}

void ScriptChecker::CheckAt(const ScriptCommand& command) {
  if (int unread = FirstUnread(first_free_, command.number_columns.first - 1)) {
    Warning(unread, "AT reads the row from the two characters before the comma only (" +
                        Quoted(runner::Piece(line_, command.comma - 2, command.comma - 1)) +
                        "), so this sets row " + std::to_string(command.number));
  } else if (command.number < 1 || command.number > kTextRows) {
    Warning(NumberColumn(command), "row " + std::to_string(command.number) +
                                       " is off the screen (rows 1 to " +
                                       std::to_string(kTextRows) + "): PRINT writes nothing there");
  } else if (command.second < 1 || command.second > kTextColumns) {
    Warning(
        command.second_columns.first,
        "column " + std::to_string(command.second) + " is off the screen (columns 1 to " +
            std::to_string(kTextColumns) + ")" +
            (command.second > kTextColumns ? ": PRINT starts on the next row, at column 1"
                                           : ": PRINT leaves out the characters left of column 1"));
  }
}

void ScriptChecker::CheckDelay(const ScriptCommand& command) {
  CheckFixedNumber(
      command, "its seconds",
      "this waits " + std::to_string(std::max<int16_t>(command.number, 0)) + " seconds");
}

void ScriptChecker::CheckSend(const ScriptCommand& command) {
  if (int unread = FirstUnread(first_free_, command.number_columns.first - 1)) {
    Warning(unread, "SEND reads its slot from column " +
                        std::to_string(command.number_columns.first) + " on, so this is slot " +
                        std::to_string(command.number));
  } else if (!runner::IsSlotForSendOrClear(command.number)) {
    Warning(NumberColumn(command), "SEND " + std::to_string(command.number) +
                                       " does nothing: SEND reaches slots 1 to " +
                                       std::to_string(kLastSendSlot));
  } else if (!holds_picture_[static_cast<size_t>(command.number)]) {
    Warning(NumberColumn(command), "slot " + std::to_string(command.number) +
                                       " holds no picture here, so SEND draws nothing");
  }
}

void ScriptChecker::CheckClear(const ScriptCommand& command) {
  if (int unread = FirstUnread(first_free_, command.number_columns.first - 1)) {
    Warning(unread, "CLEAR reads its slot from column " +
                        std::to_string(command.number_columns.first) + " on, so this is slot " +
                        std::to_string(command.number));
  } else if (!runner::IsSlotForSendOrClear(command.number)) {
    Warning(NumberColumn(command), "CLEAR " + std::to_string(command.number) +
                                       " does nothing: CLEAR reaches slots 1 to " +
                                       std::to_string(kLastSendSlot));
  }
  // The slot is emptied even when a column warning was given, so that a later SEND of it is
  // reported.
  if (runner::IsSlotForSendOrClear(command.number)) {
    holds_picture_[static_cast<size_t>(command.number)] = false;
  }
}

void ScriptChecker::CheckBorder(const ScriptCommand& command) {
  // BorderColour is the colour the player draws, and it differs from the number when the number is
  // outside 0 to 15.
  const int16_t drawn = runner::BorderColour(command.number);
  if (CheckFixedNumber(command, "its colour", "this draws in colour " + std::to_string(drawn))) {
    return;
  }
  if (drawn != command.number) {
    Warning(NumberColumn(command), "colour " + std::to_string(command.number) +
                                       " is outside 0 to 15: BORDER draws in colour " +
                                       std::to_string(drawn));
  }
}

// Keeps the line of the most recent LOOP in loop_line_ for the walk to use.
void ScriptChecker::CheckLoop(const ScriptCommand&) { loop_line_ = line_number_; }

}  // namespace vortelle::check
