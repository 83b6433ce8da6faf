#include "runner/interpreter.hpp"

#include <algorithm>
#include <cmath>
#include <new>
#include <optional>

#include "draw/border.hpp"
#include "draw/kaleidoscope.hpp"
#include "images/image_slots.hpp"
#include "images/pcx_decoder.hpp"
#include "platform/text.hpp"
#include "runner/script_commands.hpp"
#include "runner/start_up.hpp"
#include "runner/waits.hpp"
#include "show/show_errors.hpp"
#include "text/proportional_text.hpp"
#include "text/rom_text.hpp"
#include "transitions/catalogue.hpp"

namespace vortelle::runner {

namespace {

constexpr char kQuote = '"';
constexpr int16_t kTrue = -1;
constexpr int16_t kFalse = 0;
constexpr int16_t kUpright = 90;
constexpr int16_t kItalic = 45;
constexpr int16_t kMarginX = 8;        // FPRNT's LEFT and RIGHT margin
constexpr int16_t kTopY = 8;           // FPRNT's TOP
constexpr int16_t kTextBandHigh = 20;  // FPRNT's BOTTOM and vertical MIDDLE leave this much
constexpr size_t kShownLineChars = 160;

int16_t RoundHalfEven(double value) { return static_cast<int16_t>(std::nearbyint(value)); }

void Fprnt(Show& show, std::string_view text) {
  show::ShowSettings& s = show.settings;
  PlaceText(show.screen, show.fonts, s, text);
  text::DrawText(show.machine(), show.screen, show.fonts, s.TextX, s.TextY, text, s.TextColour,
                 s.TextSize);
}

void Execute(Show& show, const ScriptCommand& command) {
  show::ShowSettings& s = show.settings;
  switch (command.kind) {
    case CommandKind::Load: {
      std::string problem =
          images::LoadSlot(show.machine(), *show.slots, command.text, command.number);
      if (!problem.empty() && show.warnings) {
        show.warnings->Warn(std::string(command.text) + ": " + problem,
                            show.script_name + ", line " + std::to_string(show.line_number));
      }
      break;
    }
    case CommandKind::Fade:
      transitions::RunFade(show.machine(), show.transitions, command.number);
      break;
    case CommandKind::Clr:
      transitions::RunClr(show.machine(), show.transitions, show.screen, command.number,
                          command.second);
      break;
    case CommandKind::MouseOn:
      s.MouseOn = kTrue;
      break;
    case CommandKind::MouseOff:
      s.MouseOn = kFalse;
      break;
    case CommandKind::Loop:
      RestartShow();
    case CommandKind::ItalicsOn:
      show.screen[show::ScreenWord::SlantAngle] = kItalic;
      break;
    case CommandKind::ItalicsOff:
      show.screen[show::ScreenWord::SlantAngle] = kUpright;
      break;
    case CommandKind::BoldOn:
      show.screen[show::ScreenWord::BoldOn] = kTrue;
      break;
    case CommandKind::BoldOff:
      show.screen[show::ScreenWord::BoldOn] = kFalse;
      break;
    case CommandKind::Size:
      s.TextSize = command.size;
      break;
    case CommandKind::Kalid:
      draw::DrawKaleidoscope(show.machine(), s, command.number);
      break;
    case CommandKind::Color:
      s.TextColour = command.number;
      s.BackColour = command.second;
      break;
    case CommandKind::At:
      s.AtRow = command.number;
      s.AtColumn = command.second;
      break;
    case CommandKind::Locate:
      s.AlignWordH = std::string(command.text);
      s.AlignWordV = std::string(command.word);
      break;
    case CommandKind::Print:
      text::PrintRomText(show.machine(), s.AtRow, s.AtColumn, command.text, PrintColours(s));
      break;
    case CommandKind::Fprnt:
      Fprnt(show, command.text);
      break;
    case CommandKind::Pause:
      PauseForInput(show.machine(), show.mouse, s.MouseOn);
      break;
    case CommandKind::Delay:
      DelaySeconds(show.machine(), show.mouse, command.number);
      break;
    case CommandKind::Send:
      if (IsSlotForSendOrClear(command.number)) {
        images::SendSlot(show.machine().video(), *show.slots, command.number);
      }
      break;
    case CommandKind::Clear:
      if (IsSlotForSendOrClear(command.number)) images::ClearSlot(*show.slots, command.number);
      break;
    case CommandKind::Border:
      s.BorderColour = BorderColour(command.number);
      draw::DrawBorder(show.machine().video(), s.BorderColour);
      break;
  }
}

}  // namespace

uint16_t PrintColours(const show::ShowSettings& settings) {
  // The colour word is worked out in 16 bits: background in the high byte.
  return static_cast<uint16_t>((static_cast<uint16_t>(settings.BackColour) << 8) +
                               static_cast<uint16_t>(settings.TextColour));
}

void PlaceText(const show::ScreenState& screen, const text::FontTable& fonts, show::ShowSettings& s,
               std::string_view text) {
  int width = screen[show::ScreenWord::ScreenWidth];
  int height = screen[show::ScreenWord::ScreenHeight];
  // Positions are 16-bit words; a width beyond them wraps as it would in 16 bits.
  if (s.AlignWordH == "LEFT") {
    s.TextX = kMarginX;
  } else if (s.AlignWordH == "RIGHT") {
    int w = text::MeasureText(screen, fonts, text);
    s.TextX = static_cast<int16_t>(width - w - kMarginX);
  } else if (s.AlignWordH == "MIDDLE") {
    int w = text::MeasureText(screen, fonts, text);
    s.TextX = RoundHalfEven((width - w) / 2.0);
  }
  if (s.AlignWordV == "TOP") {
    s.TextY = kTopY;
  } else if (s.AlignWordV == "BOTTOM") {
    s.TextY = static_cast<int16_t>(height - kTextBandHigh);
  } else if (s.AlignWordV == "MIDDLE") {
    s.TextY = RoundHalfEven((height - kTextBandHigh) / 2.0);
  }
}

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
  const std::optional<CommandKind> kind = MatchCommand(show.line);
  if (!kind) return false;
  Execute(show, ReadCommand(*kind, show.line));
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
      if (!MatchCommand(show.line)) continue;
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
