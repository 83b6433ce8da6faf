/*
 * Turns one parsed script command into changes to the kept show settings and screen words, and
 * works out where FPRNT's text goes. ApplyCommand is the single switch over command kinds. Its
 * FPRNT case hands off to PlaceText, which reads the screen's width and height and the measured
 * text width to set TextX and TextY. PrintColours packs the kept text and background colours into
 * the one word PRINT draws with.
 */
#include "runner/command_settings.hpp"

#include <cmath>
#include <string>

#include "text/proportional_text.hpp"

namespace vortelle::runner {

namespace {

constexpr int16_t kMarginX = 8;        // FPRNT's LEFT and RIGHT margin
constexpr int16_t kTopY = 8;           // FPRNT's TOP
constexpr int16_t kTextBandHigh = 20;  // FPRNT's BOTTOM and vertical MIDDLE leave this much

// std::nearbyint uses the default rounding mode, which rounds halves to even, so 109.5 gives 110
// and 108.5 gives 108.
int16_t RoundHalfEven(double value) { return static_cast<int16_t>(std::nearbyint(value)); }

}  // namespace

// Every kind is listed and there is no default case; commands that only draw, wait or load fall to
// the empty group and leave the settings as they were.
void ApplyCommand(const ScriptCommand& command, const SettingsView& state) {
  show::ShowSettings& s = state.settings;
  show::ScreenState& screen = state.screen;
  switch (command.kind) {
    case CommandKind::MouseOn:
      s.MouseOn = kTrue;
      break;
    case CommandKind::MouseOff:
      s.MouseOn = kFalse;
      break;
    case CommandKind::ItalicsOn:
      screen[show::ScreenWord::SlantAngle] = kItalic;
      break;
    case CommandKind::ItalicsOff:
      screen[show::ScreenWord::SlantAngle] = kUpright;
      break;
    case CommandKind::BoldOn:
      screen[show::ScreenWord::BoldOn] = kTrue;
      break;
    case CommandKind::BoldOff:
      screen[show::ScreenWord::BoldOn] = kFalse;
      break;
    case CommandKind::Size:
      s.TextSize = command.size;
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
      // Kept as strings for later FPRNT lines, which compare them with LEFT, RIGHT, MIDDLE and
      // TOP, BOTTOM, MIDDLE.
      s.AlignWordH = std::string(command.text);
      s.AlignWordV = std::string(command.word);
      break;
    case CommandKind::Fprnt:
      // Placement is worked out here, before drawing, so TextX and TextY fit this line's text and
      // the current alignment words.
      PlaceText(screen, state.fonts, s, command.text);
      break;
    case CommandKind::Border:
      s.BorderColour = BorderColour(command.number);
      break;
    case CommandKind::Load:
    case CommandKind::Fade:
    case CommandKind::Clr:
    case CommandKind::Loop:
    case CommandKind::Kalid:
    case CommandKind::Print:
    case CommandKind::Pause:
    case CommandKind::Delay:
    case CommandKind::Send:
    case CommandKind::Clear:
      break;
  }
}

// For background 1 and text colour 14 this gives 256 + 14 = 270 (0x010E); a text colour above 255
// carries into the high byte.
uint16_t PrintColours(const show::ShowSettings& settings) {
  // The colour word is worked out in 16 bits: background in the high byte.
  return static_cast<uint16_t>((static_cast<uint16_t>(settings.BackColour) << 8) +
                               static_cast<uint16_t>(settings.TextColour));
}

// The text is measured only for RIGHT and MIDDLE; LEFT needs no width.
void PlaceText(const show::ScreenState& screen, const text::FontTable& fonts, show::ShowSettings& s,
               std::string_view text) {
  int width = screen[show::ScreenWord::ScreenWidth];
  int height = screen[show::ScreenWord::ScreenHeight];
  // Positions are 16-bit words; a width beyond them wraps as it would in 16 bits.
  if (s.AlignWordH == "LEFT") {
    s.TextX = kMarginX;
  } else if (s.AlignWordH == "RIGHT") {
    int w = text::MeasureText(screen, fonts, text);
    // For a width of 320 and text 101 wide: 320 - 101 - 8 = 211.
    s.TextX = static_cast<int16_t>(width - w - kMarginX);
  } else if (s.AlignWordH == "MIDDLE") {
    int w = text::MeasureText(screen, fonts, text);
    // For a width of 320 and text 101 wide: 219 / 2 = 109.5, which rounds to 110.
    s.TextX = RoundHalfEven((width - w) / 2.0);
  }
  if (s.AlignWordV == "TOP") {
    s.TextY = kTopY;
  } else if (s.AlignWordV == "BOTTOM") {
    // For a height of 200 this gives 180.
    s.TextY = static_cast<int16_t>(height - kTextBandHigh);
  } else if (s.AlignWordV == "MIDDLE") {
    // For a height of 200: (200 - 20) / 2 = 90.
    s.TextY = RoundHalfEven((height - kTextBandHigh) / 2.0);
  }
}

}  // namespace vortelle::runner
