#include "runner/interpreter.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>

#include "draw/border.hpp"
#include "draw/kaleidoscope.hpp"
#include "images/image_slots.hpp"
#include "images/pcx_decoder.hpp"
#include "platform/text.hpp"
#include "runner/number_reader.hpp"
#include "runner/start_up.hpp"
#include "runner/waits.hpp"
#include "show/show_errors.hpp"
#include "text/proportional_text.hpp"
#include "text/rom_text.hpp"
#include "transitions/catalogue.hpp"

namespace vortelle::runner {

namespace {

constexpr char kQuote = '"';
constexpr char kBlank = ' ';
constexpr int16_t kTrue = -1;
constexpr int16_t kFalse = 0;
constexpr int16_t kUpright = 90;
constexpr int16_t kItalic = 45;
constexpr int16_t kMarginX = 8;        // FPRNT's LEFT and RIGHT margin
constexpr int16_t kTopY = 8;           // FPRNT's TOP
constexpr int16_t kTextBandHigh = 20;  // FPRNT's BOTTOM and vertical MIDDLE leave this much
constexpr size_t kShownLineChars = 160;

// Character positions count from 1; P is the first comma's, 0 when the line has none. Lines are
// limited to ScriptFile::kMaxLineBytes, so every position fits an int.
int CommaPosition(std::string_view line) {
  size_t comma = line.find(',');
  return comma == std::string_view::npos ? 0 : static_cast<int>(comma) + 1;
}
int Length(std::string_view line) { return static_cast<int>(line.size()); }

[[noreturn]] void IllegalFunctionCall() { throw show::FatalError(show::kIllegalFunctionCall); }

// The text of PRINT and FPRNT: characters 8 to L - 1. Shorter than 8 characters, the line cannot
// supply them.
std::string_view TextField(std::string_view line) {
  if (line.size() < 8) IllegalFunctionCall();
  return Piece(line, 8, Length(line) - 1);
}

// The two numbers of COLOR and AT: the two characters before the first comma, and everything
// after it.
std::pair<int16_t, int16_t> NumberPair(std::string_view line) {
  int p = CommaPosition(line);
  if (p == 0) IllegalFunctionCall();
  int16_t first = ReadRounded(Piece(line, p - 2, p - 1));
  int16_t second = ReadRounded(PieceFrom(line, p + 1));
  return {first, second};
}

int16_t RoundHalfEven(double value) { return static_cast<int16_t>(std::nearbyint(value)); }

void Load(Show& show) {
  std::string_view piece = PieceFrom(show.line, 6);
  size_t blank = piece.find(kBlank);
  if (blank == std::string_view::npos) ReportError();
  std::string_view file_name = piece.substr(0, blank);
  int16_t slot = ReadRounded(piece.substr(blank + 1));
  images::LoadSlot(show.machine(), *show.slots, file_name, slot);
}

}  // namespace

int16_t FadeEffect(std::string_view line) { return ReadRounded(Piece(line, 7, 8)); }

ClrArguments ReadClrArguments(std::string_view line) {
  ClrArguments clr;
  clr.effect = ReadRounded(Piece(line, 4, 5));
  const size_t comma = line.size() > 3 ? line.find(',', 3) : std::string_view::npos;
  const int after = comma == std::string_view::npos ? 0 : static_cast<int>(comma) + 1;
  clr.colour = ReadRounded(Piece(line, after + 1, after + 2));
  return clr;
}

namespace {

void Fade(Show& show) {
  transitions::RunFade(show.machine(), show.transitions, FadeEffect(show.line));
}

void Clr(Show& show) {
  const ClrArguments clr = ReadClrArguments(show.line);
  transitions::RunClr(show.machine(), show.transitions, show.screen, clr.effect, clr.colour);
}

void MouseOn(Show& show) { show.settings.MouseOn = kTrue; }
void MouseOff(Show& show) { show.settings.MouseOn = kFalse; }
void Loop(Show&) { RestartShow(); }
void ItalicsOn(Show& show) { show.screen[show::ScreenWord::SlantAngle] = kItalic; }
void ItalicsOff(Show& show) { show.screen[show::ScreenWord::SlantAngle] = kUpright; }
void BoldOn(Show& show) { show.screen[show::ScreenWord::BoldOn] = kTrue; }
void BoldOff(Show& show) { show.screen[show::ScreenWord::BoldOn] = kFalse; }

void Size(Show& show) {
  if (show.line.size() == 4) IllegalFunctionCall();
  double size = ReadNumber(PieceFrom(show.line, 6));
  show.settings.TextSize = size == 0.0 ? 1.0 : size;
}

void Kalid(Show& show) {
  int16_t n = ReadRounded(PieceFrom(show.line, 7));
  draw::DrawKaleidoscope(show.machine(), show.settings, n);
}

void Color(Show& show) {
  auto [text, back] = NumberPair(show.line);
  show.settings.TextColour = text;
  show.settings.BackColour = back;
}

void At(Show& show) {
  auto [row, column] = NumberPair(show.line);
  show.settings.AtRow = row;
  show.settings.AtColumn = column;
}

void Locate(Show& show) {
  std::string_view line = show.line;
  int p = CommaPosition(line);
  if (p == 0 || p == 7) IllegalFunctionCall();
  std::string_view vertical = PieceFrom(line, p + 1);
  if (!vertical.empty() && vertical.front() == kBlank) vertical.remove_prefix(1);
  show.settings.AlignWordH = std::string(Piece(line, 8, p - 1));
  show.settings.AlignWordV = std::string(vertical);
}

void Print(Show& show) {
  std::string_view text = TextField(show.line);
  const show::ShowSettings& s = show.settings;
  // The colour word is worked out in 16 bits: background in the high byte.
  auto colours = static_cast<uint16_t>((static_cast<uint16_t>(s.BackColour) << 8) +
                                       static_cast<uint16_t>(s.TextColour));
  text::PrintRomText(show.machine(), s.AtRow, s.AtColumn, text, colours);
}

void Fprnt(Show& show) {
  std::string_view text = TextField(show.line);
  show::ShowSettings& s = show.settings;
  const show::ScreenState& screen = show.screen;
  int width = screen[show::ScreenWord::ScreenWidth];
  int height = screen[show::ScreenWord::ScreenHeight];
  // Positions are 16-bit words; a width beyond them wraps as it would in 16 bits.
  if (s.AlignWordH == "LEFT") {
    s.TextX = kMarginX;
  } else if (s.AlignWordH == "RIGHT") {
    int w = text::MeasureText(screen, show.fonts, text);
    s.TextX = static_cast<int16_t>(width - w - kMarginX);
  } else if (s.AlignWordH == "MIDDLE") {
    int w = text::MeasureText(screen, show.fonts, text);
    s.TextX = RoundHalfEven((width - w) / 2.0);
  }
  if (s.AlignWordV == "TOP") {
    s.TextY = kTopY;
  } else if (s.AlignWordV == "BOTTOM") {
    s.TextY = static_cast<int16_t>(height - kTextBandHigh);
  } else if (s.AlignWordV == "MIDDLE") {
    s.TextY = RoundHalfEven((height - kTextBandHigh) / 2.0);
  }
  text::DrawText(show.machine(), screen, show.fonts, s.TextX, s.TextY, text, s.TextColour,
                 s.TextSize);
}

void Pause(Show& show) { PauseForInput(show.machine(), show.mouse, show.settings.MouseOn); }

void Delay(Show& show) {
  int16_t n = ReadRounded(Piece(show.line, 7, 8));
  DelaySeconds(show.machine(), show.mouse, n);
}

bool IsSlotForSendOrClear(int16_t n) { return n >= 1 && n <= 5; }

void Send(Show& show) {
  int16_t n = ReadRounded(PieceFrom(show.line, 6));
  if (IsSlotForSendOrClear(n)) images::SendSlot(show.machine().video(), *show.slots, n);
}

void Clear(Show& show) {
  int16_t n = ReadRounded(PieceFrom(show.line, 7));
  if (IsSlotForSendOrClear(n)) images::ClearSlot(*show.slots, n);
}

void Border(Show& show) {
  int16_t c = std::clamp<int16_t>(ReadRounded(Piece(show.line, 8, 9)), 0, 15);
  show.settings.BorderColour = c;
  draw::DrawBorder(show.machine().video(), c);
}

struct Command {
  std::string_view keyword;
  void (*run)(Show&);
};

// In the order of testing. No keyword begins another, so at most one matches.
constexpr std::array<Command, 22> kCommands = {{
    {"LOAD", Load},
    {"FADE", Fade},
    {"CLR", Clr},
    {"MOUSE ON", MouseOn},
    {"MOUSE OFF", MouseOff},
    {"LOOP", Loop},
    {"ITALICS ON", ItalicsOn},
    {"ITALICS OFF", ItalicsOff},
    {"BOLD ON", BoldOn},
    {"BOLD OFF", BoldOff},
    {"SIZE", Size},
    {"KALID", Kalid},
    {"COLOR", Color},
    {"AT", At},
    {"LOCATE", Locate},
    {"PRINT", Print},
    {"FPRNT", Fprnt},
    {"PAUSE", Pause},
    {"DELAY", Delay},
    {"SEND", Send},
    {"CLEAR", Clear},
    {"BORDER", Border},
}};

const Command* Match(std::string_view line) {
  for (const Command& command : kCommands) {
    if (line.starts_with(command.keyword)) return &command;
  }
  return nullptr;
}

}  // namespace

std::string FoldLine(std::string_view line) {
  std::string folded(line);
  bool inside = false;
  for (char& c : folded) {
    if (c == kQuote) inside = !inside;
    if (!inside) c = platform::AsciiUpper(c);
  }
  return folded;
}

bool ExecuteLine(Show& show) {
  const Command* command = Match(show.line);
  if (!command) return false;
  command->run(show);
  return true;
}

void ReportError() { throw show::ScriptErrorReport{}; }

void RestartShow() { throw show::ShowRestart{}; }

std::string DescribeLine(std::string_view script_name, int64_t line_number, std::string_view line) {
  std::string text(script_name);
  text += ", line " + std::to_string(line_number) + ": ";
  text += platform::EscapeUnprintable(line.substr(0, kShownLineChars));
  if (line.size() > kShownLineChars) text += "...";
  return text;
}

void RunScript(Show& show) {
  for (;;) {
    if (show.script->AtEnd()) EndShow(show.machine(), "end of script");
    ++show.line_number;
    try {
      show.raw_line = show.script->ReadLine();
    } catch (show::FatalError& error) {
      error.set_detail(show.script_name + ", line " + std::to_string(show.line_number) + ": " +
                       error.detail());
      throw;
    }
    try {
      show.line = FoldLine(show.raw_line);
      if (!Match(show.line)) continue;
      if (show.observer) show.observer->LineStarted(show);
      ExecuteLine(show);
    } catch (show::FatalError& error) {
      if (error.detail().empty()) {
        error.set_detail(DescribeLine(show.script_name, show.line_number, show.raw_line));
      }
      throw;
    } catch (const std::bad_alloc&) {
      throw show::FatalError(show::kOutOfMemory,
                             DescribeLine(show.script_name, show.line_number, show.raw_line));
    }
    if (show.observer) show.observer->LineFinished(show);
  }
}

}  // namespace vortelle::runner
