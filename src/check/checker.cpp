#include "check/checker.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <optional>
#include <vector>

#include "images/image_slots.hpp"
#include "images/pcx_header.hpp"
#include "platform/rom_font.hpp"
#include "platform/text.hpp"
#include "runner/interpreter.hpp"
#include "runner/number_reader.hpp"
#include "runner/player.hpp"
#include "runner/script_commands.hpp"
#include "runner/script_file.hpp"
#include "runner/start_up.hpp"
#include "show/screen_state.hpp"
#include "show/show_errors.hpp"
#include "show/show_settings.hpp"
#include "text/gfn_font.hpp"
#include "text/proportional_text.hpp"
#include "transitions/catalogue.hpp"

namespace vortelle::check {

using runner::Columns;
using runner::CommandKind;
using runner::CommandName;
using runner::ScriptCommand;

namespace {

namespace fs = std::filesystem;

constexpr char kQuote = '"';
constexpr int kTextColumns = platform::kScreenWidth / 8;
constexpr int kTextRows = platform::kScreenHeight / platform::kRomFontHeight;
constexpr int kLastColour = 15;
constexpr int kLastLoadSlot = images::SlotTable::kSlots;
constexpr int kLastSendSlot = 5;
// How far off the middle a MIDDLE text may land before it is worth a word: the size-1 width the
// player centres by already leaves the trailing character spacing on the right.
constexpr int kCentreSlack = 4;
// Bounds on the work done for one name or word, whatever the script holds.
constexpr int kDirectoryEntriesCompared = 4096;
constexpr size_t kShownLineBytes = 200;

// The PCX header fields that make a 16-colour four-plane picture, beside the header's own.
constexpr uint8_t kPcxBitsPerPixel = 1;
constexpr uint8_t kPcxPlanes = 4;

std::string Quoted(std::string_view text) {
  std::string shown = "`";
  for (char c : text.substr(0, kShownLineBytes)) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      constexpr char kHex[] = "0123456789ABCDEF";
      shown += "\\x";
      shown += kHex[byte >> 4];
      shown += kHex[byte & 0x0F];
    } else {
      shown += c;
    }
  }
  if (text.size() > kShownLineBytes) shown += "...";
  return shown + "`";
}

std::string ColumnRange(int first, int last) {
  if (first == last) return "column " + std::to_string(first);
  if (last == first + 1) {
    return "columns " + std::to_string(first) + " and " + std::to_string(last);
  }
  return "columns " + std::to_string(first) + " to " + std::to_string(last);
}

std::string Plural(int64_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// A text size as a person writes it: 1.5, 3, -2.
std::string SizeText(double size) {
  std::string number = std::to_string(size);
  number.erase(number.find_last_not_of('0') + 1);
  if (!number.empty() && number.back() == '.') number.pop_back();
  return number;
}

bool IsLetter(char c) { return c >= 'A' && c <= 'Z'; }
bool IsBlank(char c) { return c == ' '; }

bool CloseEnough(size_t distance, std::string_view word) {
  return distance <= 2 && distance < word.size();
}

// Whether a word is one of the alignment words FPRNT knows.
bool IsOneOf(std::string_view word, std::initializer_list<std::string_view> words) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

class Checker {
 public:
  Checker(platform::Machine& machine, const DiagnosticHandler& report)
      : machine_(machine), report_(report) {}

  std::string Run(std::string_view command_tail);

 private:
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

  void StartUpState();
  void CheckLine();
  void CheckUnknownLine();
  int CheckCommandWord(CommandKind kind);
  bool ReadArguments(CommandKind kind, ScriptCommand& command);
  void CheckCommand(const ScriptCommand& command, int first_free);

  // Characters the command never reads: the first non-blank column from `first` to `last`
  // (cut at the end of the line), or 0.
  int FirstUnread(int first, int last) const;
  // A number read from fixed columns with something left outside them: says what the player
  // reads, and how to write it. True when it said something.
  bool CheckFixedNumber(const ScriptCommand& command, int from, std::string_view what,
                        std::string_view consequence);

  void CheckLoad(const ScriptCommand& command);
  void CheckText(const ScriptCommand& command);
  void CheckPrint(const ScriptCommand& command);
  void CheckFprnt(const ScriptCommand& command);
  void CheckLocate(const ScriptCommand& command);
  void CheckColour(int column, int16_t colour, std::string_view what);
  std::string NearestName(std::string_view file_name) const;

  platform::Machine& machine_;
  const DiagnosticHandler& report_;

  show::ScreenState screen_;
  show::ShowSettings settings_;
  text::FontTable fonts_;
  bool font_loaded_ = false;
  std::optional<images::SlotTable> slots_;
  std::array<bool, kLastLoadSlot + 1> holds_picture_{};
  // After KALID, a placement word that matches nothing keeps a position the figure chose.
  bool x_known_ = true;
  bool y_known_ = true;

  int64_t line_number_ = 0;
  std::string raw_;
  std::string line_;
  std::string script_path_;
  int64_t loop_line_ = 0;
  int64_t first_unreachable_ = 0;
  int64_t unreachable_lines_ = 0;
  std::string first_unreachable_raw_;
};

void Checker::StartUpState() {
  // The state the script begins in: start-up's settings after the splash screen.
  screen_[show::ScreenWord::SlantAngle] = 90;
  screen_[show::ScreenWord::BoldOn] = -1;
  screen_[show::ScreenWord::FontCount] = 1;
  screen_[show::ScreenWord::ScreenWidth] = static_cast<int16_t>(platform::kScreenWidth);
  screen_[show::ScreenWord::ScreenHeight] = static_cast<int16_t>(platform::kScreenHeight);
  fonts_.slots.assign(1, text::FontSlot{});
  text::SelectFont(screen_, 1);
  text::SetCharSpacing(screen_, 4);
  settings_ = show::ShowSettings{};
}

std::string Checker::Run(std::string_view command_tail) {
  StartUpState();
  const std::string script_name = runner::ScriptNameFromTail(command_tail);
  script_path_ = script_name;
  const platform::Result<fs::path> resolved = machine_.dos().Resolve(script_name);
  if (resolved) script_path_ = resolved->lexically_normal().string();

  const std::string font_file = std::string(runner::kDefaultFontName) + ".GFN";
  try {
    text::LoadFont(machine_, screen_, fonts_, runner::kDefaultFontName);
    font_loaded_ = true;
  } catch (const show::FatalError& error) {
    report_({Severity::Error, 0, 0,
             "the show stops at start-up: the font " + font_file +
                 " cannot be loaded: " + error.message(),
             font_file},
            {});
  }

  std::optional<runner::ScriptFile> script;
  try {
    slots_.emplace(machine_);
    script.emplace(runner::ScriptFile::Open(machine_.dos(), script_name));
  } catch (const show::FatalError& error) {
    report_(
        {Severity::Error, 0, 0, "the script cannot be opened: " + error.message(), script_path_},
        {});
    return script_path_;
  }

  while (!script->AtEnd()) {
    ++line_number_;
    try {
      raw_ = script->ReadLine();
    } catch (const show::FatalError& error) {
      raw_.clear();
      Error(0, "the show stops here: " + error.message() + " (" + error.detail() + ")");
      break;
    }
    line_ = runner::FoldLine(raw_);
    CheckLine();
  }
  if (unreachable_lines_ > 0) {
    report_(
        {Severity::Warning, first_unreachable_, 0,
         "never runs: LOOP on line " + std::to_string(loop_line_) + " starts the show over, so " +
             (unreachable_lines_ == 1
                  ? std::string("this line never runs")
                  : "this line and the " +
                        Plural(unreachable_lines_ - 1, "command line", "command lines") +
                        " after it never run"),
         script_path_},
        first_unreachable_raw_);
  }
  return script_path_;
}

void Checker::CheckLine() {
  const std::optional<CommandKind> kind = runner::MatchCommand(line_);
  if (loop_line_ != 0) {
    if (kind) {
      if (unreachable_lines_++ == 0) {
        first_unreachable_ = line_number_;
        first_unreachable_raw_ = raw_.substr(0, kShownLineBytes);
      }
    }
    return;
  }
  if (!kind) {
    CheckUnknownLine();
    return;
  }
  const int first_free = CheckCommandWord(*kind);
  ScriptCommand command;
  if (!ReadArguments(*kind, command)) return;
  CheckCommand(command, first_free);
  if (*kind == CommandKind::Loop) loop_line_ = line_number_;
}

// A line that starts with a letter and names no command: the player passes over it without a
// word, which is what a comment is for, and what a misspelt command gets.
void Checker::CheckUnknownLine() {
  if (line_.empty() || !IsLetter(line_.front())) return;
  size_t end = 0;
  while (end < line_.size() && IsLetter(line_[end])) ++end;
  const std::string_view word = std::string_view(line_).substr(0, end);
  if (word == "REM") return;

  std::vector<std::string_view> nearest;
  size_t best = SIZE_MAX;
  bool same_word = false;
  for (const CommandName& command : runner::kCommandNames) {
    std::string_view keyword = command.keyword;
    std::string_view keyword_word = keyword.substr(0, keyword.find(' '));
    size_t distance = platform::SpellingDistance(word, keyword_word);
    // BOLD, ITALICS and MOUSE need their second word exactly as written.
    if (distance == 0) same_word = true;
    if (distance < best) {
      best = distance;
      nearest.clear();
    }
    if (distance == best) nearest.push_back(keyword);
  }
  std::string message = Quoted(word) + " is no command, so the player skips this line";
  if (CloseEnough(best, word) || same_word) {
    message += ": did you mean ";
    for (size_t i = 0; i < nearest.size(); ++i) {
      if (i > 0) message += i + 1 == nearest.size() ? " or " : ", ";
      message += Quoted(nearest[i]);
    }
    message += "?";
  } else {
    message += " (begin a comment with REM)";
  }
  Warning(1, std::move(message));
}

// A command word with more letters after it: the player goes by the keyword alone. Returns the
// first column after the word as written.
int Checker::CheckCommandWord(CommandKind kind) {
  const std::string_view keyword = runner::Keyword(kind);
  size_t end = keyword.size();
  while (end < line_.size() && IsLetter(line_[end])) ++end;
  if (end > keyword.size()) {
    Warning(static_cast<int>(keyword.size()) + 1,
            Quoted(std::string_view(line_).substr(0, end)) + " runs " + std::string(keyword) +
                ": the player reads the command word only and takes the letters after it for "
                "the columns that follow");
  }
  return static_cast<int>(end) + 1;
}

bool Checker::ReadArguments(CommandKind kind, ScriptCommand& command) {
  const std::string keyword(runner::Keyword(kind));
  try {
    command = runner::ReadCommand(kind, line_);
    return true;
  } catch (const show::ScriptErrorReport&) {
    Error(static_cast<int>(line_.size()) + 1,
          "the show stops here with ERROR: LOAD needs a blank after the file name, then the "
          "slot number");
  } catch (const show::FatalError& error) {
    std::string why;
    int column = static_cast<int>(line_.size()) + 1;
    switch (kind) {
      case CommandKind::Color:
      case CommandKind::At:
        why = keyword + " needs a comma between its two numbers";
        break;
      case CommandKind::Locate:
        why = "LOCATE needs a comma between its two words, after column 7";
        if (line_.size() >= 7 && line_[6] == ',') column = 7;
        break;
      case CommandKind::Print:
      case CommandKind::Fprnt:
        why = keyword + " reads its text from column 8 on; this line has " +
              Plural(static_cast<int64_t>(line_.size()), "character", "characters");
        break;
      case CommandKind::Size:
        why = "SIZE needs a blank and a number after it";
        break;
      default:
        break;
    }
    if (error.message() != show::kIllegalFunctionCall) {
      why = "a number in this line lies beyond -32768 to 32767";
      column = 0;
    }
    Error(column, "the show stops here with \"" + error.message() + "\": " + why);
  }
  return false;
}

int Checker::FirstUnread(int first, int last) const {
  last = std::min(last, static_cast<int>(line_.size()));
  for (int column = std::max(first, 1); column <= last; ++column) {
    if (!IsBlank(line_[static_cast<size_t>(column) - 1])) return column;
  }
  return 0;
}

bool Checker::CheckFixedNumber(const ScriptCommand& command, int from, std::string_view what,
                               std::string_view consequence) {
  const std::string keyword(runner::Keyword(command.kind));
  const int first = command.number_columns.first;
  const int width = 2;
  const int last = first + width - 1;
  const int before = FirstUnread(from, first - 1);
  const int after = FirstUnread(last + 1, static_cast<int>(line_.size()));
  if (before == 0 && after == 0) return false;
  const std::string_view read = runner::Piece(line_, first, last);
  std::string message = keyword + " reads " + std::string(what) + " from " +
                        ColumnRange(first, last) + " only (" + Quoted(read) + "), so " +
                        std::string(consequence);
  // The number as written, from the first character after the command word.
  const int written_from = before != 0 ? before : FirstUnread(from, last);
  std::string_view written = runner::PieceFrom(std::string_view(line_), written_from);
  written = written.substr(0, written.find(' '));
  if (!written.empty() && written.size() <= static_cast<size_t>(width)) {
    message += ": write " +
               Quoted(keyword + std::string(static_cast<size_t>(first - 1) - keyword.size(), ' ') +
                      std::string(written));
  }
  Warning(before != 0 ? before : after, std::move(message));
  return true;
}

void Checker::CheckColour(int column, int16_t colour, std::string_view what) {
  if (colour >= 0 && colour <= kLastColour) return;
  Warning(column, std::string(what) + " " + std::to_string(colour) +
                      " is no colour of the palette (0 to 15)");
}

void Checker::CheckCommand(const ScriptCommand& command, int first_free) {
  const std::string keyword(runner::Keyword(command.kind));
  const int number_column = std::max(command.number_columns.first, 1);
  switch (command.kind) {
    case CommandKind::Load:
      CheckLoad(command);
      break;
    case CommandKind::Fade: {
      const std::string runs = transitions::FindFadeEffect(command.number)
                                   ? "this runs effect " + std::to_string(command.number)
                                   : "this runs no effect";
      if (CheckFixedNumber(command, first_free, "its effect", runs)) break;
      if (!transitions::FindFadeEffect(command.number)) {
        Warning(number_column, "FADE " + std::to_string(command.number) +
                                   " runs no effect: the effects are 1 to " +
                                   std::to_string(transitions::kFadeEffects.size()));
      }
      break;
    }
    case CommandKind::Clr: {
      const std::string_view line = line_;
      const size_t comma = line.size() > 3 ? line.find(',', 3) : std::string_view::npos;
      if (comma == std::string_view::npos) {
        Warning(static_cast<int>(line.size()) + 1,
                "CLR has no comma before its colour, so it paints in colour 0: write `CLR e,c`");
      } else {
        const int p = static_cast<int>(comma) + 1;
        if (int unread = FirstUnread(std::max(first_free, 6), p - 1)) {
          Warning(unread, "CLR reads its effect from columns 4 and 5 only (" +
                              Quoted(runner::Piece(line, 4, 5)) + "), so this runs effect " +
                              std::to_string(command.number));
        } else if (int after = FirstUnread(p + 3, static_cast<int>(line.size()))) {
          Warning(after, "CLR reads its colour from the two characters after the comma only (" +
                             Quoted(runner::Piece(line, p + 1, p + 2)) + "), so this paints in colour " +
                             std::to_string(command.second));
        } else if (!transitions::FindClrEffect(command.number)) {
          Warning(number_column, "CLR " + std::to_string(command.number) +
                                     " paints nothing: the effects are 1 to " +
                                     std::to_string(transitions::kClrEffects.size()));
        } else {
          CheckColour(command.second_columns.first, command.second, "colour");
        }
      }
      break;
    }
    case CommandKind::Size:
      if (int unread = FirstUnread(first_free, 5)) {
        Warning(unread, "SIZE reads its number from column 6 on, so this sets size " +
                            SizeText(command.size));
      } else if (!(command.size >= 0.001)) {
        Warning(number_column, "FPRNT draws text of a size below 0.001 at size 1");
      }
      settings_.TextSize = command.size;
      break;
    case CommandKind::Kalid:
      if (int unread = FirstUnread(first_free, 6)) {
        Warning(unread, "KALID reads its number from column 7 on, so this draws figure " +
                            std::to_string(command.number));
      }
      x_known_ = y_known_ = false;
      break;
    case CommandKind::Color:
    case CommandKind::At: {
      const int p = command.number_columns.last + 1;
      const bool color = command.kind == CommandKind::Color;
      const std::string what = color ? "the text colour" : "the row";
      if (int unread = FirstUnread(first_free, p - 3)) {
        Warning(unread, keyword + " reads " + what +
                            " from the two characters before the comma only (" +
                            Quoted(runner::Piece(line_, p - 2, p - 1)) + "), so this sets " +
                            (color ? "colour " : "row ") + std::to_string(command.number));
      } else if (color) {
        CheckColour(number_column, command.number, "text colour");
        CheckColour(command.second_columns.first, command.second, "background colour");
      } else if (command.number < 1 || command.number > kTextRows) {
        Warning(number_column, "row " + std::to_string(command.number) +
                                   " is off the screen (rows 1 to " + std::to_string(kTextRows) +
                                   "): PRINT writes nothing there");
      } else if (command.second < 1 || command.second > kTextColumns) {
        Warning(command.second_columns.first,
                "column " + std::to_string(command.second) + " is off the screen (columns 1 to " +
                    std::to_string(kTextColumns) + ")" +
                    (command.second > kTextColumns
                         ? ": PRINT starts on the next row, at column 1"
                         : ": PRINT leaves out the characters left of column 1"));
      }
      if (color) {
        settings_.TextColour = command.number;
        settings_.BackColour = command.second;
      } else {
        settings_.AtRow = command.number;
        settings_.AtColumn = command.second;
      }
      break;
    }
    case CommandKind::Locate:
      CheckLocate(command);
      break;
    case CommandKind::Print:
      CheckPrint(command);
      break;
    case CommandKind::Fprnt:
      CheckFprnt(command);
      break;
    case CommandKind::Delay:
      CheckFixedNumber(
          command, first_free, "its seconds",
          "this waits " + std::to_string(std::max<int16_t>(command.number, 0)) + " seconds");
      break;
    case CommandKind::Send:
    case CommandKind::Clear: {
      const bool send = command.kind == CommandKind::Send;
      if (int unread = FirstUnread(first_free, command.number_columns.first - 1)) {
        Warning(unread, keyword + " reads its slot from column " +
                            std::to_string(command.number_columns.first) + " on, so this is slot " +
                            std::to_string(command.number));
      } else if (!runner::IsSlotForSendOrClear(command.number)) {
        Warning(number_column, keyword + " " + std::to_string(command.number) +
                                   " does nothing: " + keyword + " reaches slots 1 to " +
                                   std::to_string(kLastSendSlot));
      } else if (send && !holds_picture_[static_cast<size_t>(command.number)]) {
        Warning(number_column, "slot " + std::to_string(command.number) +
                                   " holds no picture here, so SEND draws nothing");
      }
      if (!send && runner::IsSlotForSendOrClear(command.number)) {
        holds_picture_[static_cast<size_t>(command.number)] = false;
      }
      break;
    }
    case CommandKind::Border:
      if (CheckFixedNumber(
              command, first_free, "its colour",
              "this draws in colour " + std::to_string(runner::BorderColour(command.number)))) {
        break;
      }
      if (runner::BorderColour(command.number) != command.number) {
        Warning(number_column, "colour " + std::to_string(command.number) +
                                   " is outside 0 to 15: BORDER draws in colour " +
                                   std::to_string(runner::BorderColour(command.number)));
      }
      break;
    case CommandKind::ItalicsOn:
      screen_[show::ScreenWord::SlantAngle] = 45;
      break;
    case CommandKind::ItalicsOff:
      screen_[show::ScreenWord::SlantAngle] = 90;
      break;
    case CommandKind::BoldOn:
      screen_[show::ScreenWord::BoldOn] = -1;
      break;
    case CommandKind::BoldOff:
      screen_[show::ScreenWord::BoldOn] = 0;
      break;
    case CommandKind::MouseOn:
    case CommandKind::MouseOff:
    case CommandKind::Loop:
    case CommandKind::Pause:
      break;
  }
}

std::string Checker::NearestName(std::string_view file_name) const {
  const std::string name = platform::AsciiUpper(file_name);
  const size_t slash = name.find_last_of("/\\");
  fs::path directory = machine_.dos().CurrentDirectory();
  std::string prefix;
  if (slash != std::string::npos) {
    prefix = name.substr(0, slash + 1);
    const platform::Result<fs::path> resolved = machine_.dos().Resolve(name.substr(0, slash + 1));
    if (!resolved) return {};
    directory = *resolved;
  }
  const std::string base = name.substr(slash == std::string::npos ? 0 : slash + 1);
  std::error_code ec;
  fs::directory_iterator entries(directory, ec);
  if (ec) return {};
  std::string best_name;
  size_t best = SIZE_MAX;
  int seen = 0;
  for (const fs::directory_entry& entry : entries) {
    if (++seen > kDirectoryEntriesCompared) break;
    if (!entry.is_regular_file(ec)) continue;
    const std::string candidate = platform::AsciiUpper(entry.path().filename().string());
    const size_t distance = platform::SpellingDistance(base, candidate);
    if (distance < best) {
      best = distance;
      best_name = candidate;
    }
  }
  if (best_name.empty() || best > std::max<size_t>(2, base.size() / 3)) return {};
  return prefix + best_name;
}

void Checker::CheckLoad(const ScriptCommand& command) {
  const std::string name(command.text);
  const int name_column = command.text_columns.first;
  const int slot = command.number;
  const bool loads = slot >= 1 && slot <= kLastLoadSlot;
  platform::Dos& dos = machine_.dos();

  if (!loads) {
    Warning(std::max(command.number_columns.first, 1),
            "slot " + std::to_string(slot) + " does not exist, so LOAD loads nothing (slots 1 to " +
                std::to_string(kLastLoadSlot) + ")");
  }
  const std::string stops =
      "the show stops here with \"" + std::string(images::kLoadErrorPrefix) + name + "\"";
  std::optional<std::string> failure;
  if (loads) {
    const platform::Result<fs::path> resolved = dos.Resolve(name);
    const int32_t size = dos.FindFileSize(name);
    if (name.empty()) {
      failure = stops + ": the file name is missing (one blank after LOAD, then the name)";
    } else if (!resolved) {
      failure = "picture " + Quoted(name) + " not found: " + stops;
      const std::string nearest = NearestName(name);
      if (!nearest.empty()) *failure += "; did you mean " + Quoted(nearest) + "?";
    } else if (size < 0) {
      failure = Quoted(name) + " is not a file: " + stops;
    } else if (size > images::kLargestSlotFile) {
      failure = Quoted(name) + " has " + std::to_string(size) +
                " bytes, more than a slot holds (65,533): " + stops;
    } else {
      const platform::Result<std::vector<uint8_t>> bytes =
          dos.ReadFile(name, images::kPcxHeaderBytes);
      if (!bytes) {
        failure = Quoted(name) + " cannot be read: " + stops;
      } else {
        const images::PcxHeader header = images::ReadPcxHeader(*bytes);
        if (header.manufacturer != images::kPcxManufacturer ||
            header.encoding != images::kPcxRunLengthEncoded ||
            header.bits_per_pixel != kPcxBitsPerPixel || header.planes != kPcxPlanes) {
          Warning(name_column,
                  Quoted(name) + " is not a 16-colour four-plane PCX picture (" +
                      (header.manufacturer != images::kPcxManufacturer
                           ? std::string("no PCX header")
                           : std::to_string(header.bits_per_pixel) + " bits per pixel, " +
                                 Plural(header.planes, "plane", "planes")) +
                      "): SEND will not draw it as it looks");
        }
      }
    }
  }

  // The player's own loading, on the emulated PC's memory: it frees the slot's old picture,
  // tests the free memory, and holds the new one.
  const int64_t free_before = dos.FreeMemory();
  try {
    images::LoadSlot(machine_, *slots_, name, command.number);
    if (loads) holds_picture_[static_cast<size_t>(slot)] = !failure;
  } catch (const show::LoadFailure& load_failure) {
    if (loads) holds_picture_[static_cast<size_t>(slot)] = false;
    if (!failure && load_failure.message == images::kOutOfSlotMemory) {
      int held = 0;
      for (int n = 1; n <= kLastLoadSlot; ++n) held += holds_picture_[static_cast<size_t>(n)];
      failure = "the show stops here with \"" + std::string(images::kOutOfSlotMemory) +
                "\": with " + Plural(held, "picture", "pictures") + " held, " +
                std::to_string(free_before) + " bytes of memory are free (see --free-memory)";
    } else if (!failure) {
      failure = "the show stops here with \"" + load_failure.message + "\"";
    }
  }
  if (failure) Error(loads ? name_column : 0, std::move(*failure));
}

void Checker::CheckLocate(const ScriptCommand& command) {
  struct Word {
    std::string_view text;
    Columns columns;
    std::initializer_list<std::string_view> known;
    std::string_view which;
  };
  const Word words[] = {
      {command.text, command.text_columns, {"LEFT", "MIDDLE", "RIGHT"}, "horizontal"},
      {command.word, command.word_columns, {"TOP", "MIDDLE", "BOTTOM"}, "vertical"},
  };
  for (const Word& word : words) {
    if (IsOneOf(word.text, word.known)) continue;
    std::string trimmed(word.text);
    trimmed.erase(0, trimmed.find_first_not_of(' '));
    trimmed.erase(trimmed.find_last_not_of(' ') + 1);
    std::string_view nearest;
    for (std::string_view known : word.known) {
      if (trimmed == known || CloseEnough(platform::SpellingDistance(trimmed, known), known))
        nearest = known;
    }
    const std::string keeps = "FPRNT keeps its last " + std::string(word.which) + " position";
    const int column = std::max(word.columns.first, 1);
    if (!nearest.empty()) {
      Warning(column, "the " + std::string(word.which) + " word is " + Quoted(word.text) +
                          ", not " + Quoted(nearest) + ", so " + keeps);
    } else {
      Note(column,
           "the " + std::string(word.which) + " word " + Quoted(word.text) + " is none of " +
               (word.which == "horizontal" ? "LEFT, MIDDLE, RIGHT" : "TOP, MIDDLE, BOTTOM") +
               ", so " + keeps);
    }
  }
  settings_.AlignWordH = std::string(command.text);
  settings_.AlignWordV = std::string(command.word);
}

// What PRINT and FPRNT share: the text stands between quotes in column 7 and the last column.
void Checker::CheckText(const ScriptCommand& command) {
  const std::string keyword(runner::Keyword(command.kind));
  const int length = static_cast<int>(line_.size());
  if (line_[6] != kQuote) {
    Warning(7, keyword +
                   " takes its text from column 8 to the one before the last, which is "
                   "meant to stand between quotes: this writes " +
                   Quoted(command.text));
  } else if (line_.back() != kQuote) {
    Warning(length, "no closing quote: " + keyword +
                        " leaves out the last character of the line and writes " +
                        Quoted(command.text));
  }
}

void Checker::CheckPrint(const ScriptCommand& command) {
  CheckText(command);
  const std::string_view text = command.text;
  const auto high = std::find_if(text.begin(), text.end(),
                                 [](char c) { return static_cast<unsigned char>(c) > 127; });
  if (high != text.end()) {
    Warning(command.text_columns.first + static_cast<int>(high - text.begin()),
            "a byte above 127: PRINT shows each byte as one character of the display's own set, "
            "so a letter written in UTF-8 shows as two or three other characters");
  }
  const int row = settings_.AtRow;
  const int column = settings_.AtColumn;
  if (row < 1 || row > kTextRows || column < 1 || column > kTextColumns) return;
  const int64_t last = column + static_cast<int64_t>(text.size()) - 1;
  if (last > kTextColumns) {
    const int64_t wrapped = last - kTextColumns;
    const int first_wrapped =
        command.text_columns.first + static_cast<int>(text.size() - static_cast<size_t>(wrapped));
    std::string message = "the text runs past column 80: from row " + std::to_string(row) +
                          ", column " + std::to_string(column) + ", its last " +
                          Plural(wrapped, "character", "characters") +
                          " continue on the next row at column 1";
    if (row + 1 + (wrapped - 1) / kTextColumns > kTextRows) message += ", below the screen";
    Warning(first_wrapped, std::move(message));
  }
}

void Checker::CheckFprnt(const ScriptCommand& command) {
  CheckText(command);
  const std::string_view text = command.text;
  const int text_column = command.text_columns.first;
  const auto high = std::find_if(text.begin(), text.end(),
                                 [](char c) { return static_cast<unsigned char>(c) > 127; });
  if (high != text.end()) {
    Warning(text_column + static_cast<int>(high - text.begin()),
            "a byte above 127: the font has no characters for these bytes and FPRNT leaves them "
            "out (a letter written in UTF-8 is two or three of them)");
  }
  std::string missing;
  int first_missing = 0;
  if (font_loaded_) {
    for (size_t i = 0; i < text.size(); ++i) {
      const auto code = static_cast<uint8_t>(text[i]);
      if (code > 127 || code == ' ') continue;
      const text::GlyphEntry* glyph = text::FindGlyph(screen_, fonts_, code);
      if (glyph != nullptr && (!glyph->points.empty() || glyph->width != 0)) continue;
      if (first_missing == 0) first_missing = text_column + static_cast<int>(i);
      if (missing.find(text[i]) == std::string::npos && missing.size() < 16) missing += text[i];
    }
  }
  if (first_missing != 0) {
    Warning(first_missing, "the font " + std::string(runner::kDefaultFontName) + ".GFN cannot draw " +
                               Quoted(missing) + ": FPRNT leaves " +
                               (missing.size() == 1 ? "it" : "them") + " out");
  }

  // Where the text lands, by the player's own placement and the strokes it would draw.
  runner::PlaceText(screen_, fonts_, settings_, text);
  if (settings_.AlignWordH == "LEFT" || settings_.AlignWordH == "RIGHT" ||
      settings_.AlignWordH == "MIDDLE") {
    x_known_ = true;
  }
  if (IsOneOf(settings_.AlignWordV, {"TOP", "MIDDLE", "BOTTOM"})) y_known_ = true;
  if (!font_loaded_ || !x_known_ || !y_known_) return;

  const double size = settings_.TextSize;
  const text::TextBox box =
      text::MeasureTextBox(screen_, fonts_, settings_.TextX, settings_.TextY, text, size);
  if (box.empty) return;
  std::string at_size = "at size " + SizeText(size);
  if (screen_[show::ScreenWord::BoldOn] != 0) at_size += ", bold";
  if (screen_[show::ScreenWord::SlantAngle] != 90) at_size += ", italic";
  const std::string span = "it is drawn from x = " + std::to_string(box.left) + " to " +
                           std::to_string(box.right) + ", y = " + std::to_string(box.top) + " to " +
                           std::to_string(box.bottom);
  const bool measured = settings_.AlignWordH == "RIGHT" || settings_.AlignWordH == "MIDDLE";
  const std::string by_width =
      measured && size != 1.0 ? " (" + settings_.AlignWordH + " places text by its width at size 1)"
                              : std::string();
  std::vector<std::string> edges;
  if (box.left < 0) edges.emplace_back("left");
  if (box.right >= platform::kScreenWidth) edges.emplace_back("right");
  if (box.top < 0) edges.emplace_back("top");
  if (box.bottom >= platform::kScreenHeight) edges.emplace_back("bottom");
  if (!edges.empty()) {
    std::string which = edges[0];
    for (size_t i = 1; i < edges.size(); ++i) which += " and " + edges[i];
    Warning(text_column, "the text runs off the " + which + " edge of the 640 x 350 screen " +
                             at_size + ": " + span + by_width);
    return;
  }
  if (settings_.AlignWordH == "MIDDLE") {
    // Against the same text at size 1, upright and not bold, which the player centres.
    show::ScreenState plain = screen_;
    plain[show::ScreenWord::BoldOn] = 0;
    plain[show::ScreenWord::SlantAngle] = 90;
    const text::TextBox centred =
        text::MeasureTextBox(plain, fonts_, settings_.TextX, settings_.TextY, text, 1.0);
    const int off = (box.left + box.right) - (centred.left + centred.right);
    if (std::abs(off) > 2 * kCentreSlack) {
      Warning(text_column, "the text lands off-centre " + at_size + ": " + span + ", " +
                               std::to_string(std::abs(off) / 2) + " pixels " +
                               (off > 0 ? "right" : "left") + " of the middle" + by_width);
    }
  }
}

}  // namespace

std::string CheckShow(platform::Machine& machine, std::string_view command_tail,
                      const DiagnosticHandler& report) {
  Checker checker(machine, report);
  return checker.Run(command_tail);
}

}  // namespace vortelle::check
