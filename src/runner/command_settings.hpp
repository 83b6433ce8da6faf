#pragma once

#include <cstdint>
#include <string_view>

#include "runner/script_commands.hpp"
#include "show/screen_state.hpp"
#include "show/show_settings.hpp"
#include "text/gfn_font.hpp"

namespace vortelle::runner {

// Flags are words: -1 for true, 0 for false.
inline constexpr int16_t kTrue = -1;
inline constexpr int16_t kFalse = 0;
// The slant of the strokes in degrees: ITALICS ON leans them, ITALICS OFF stands them up.
inline constexpr int16_t kUpright = 90;
inline constexpr int16_t kItalic = 45;

// What a show keeps from one line to the next: the settings record, the screen words the
// commands set, and the fonts FPRNT places its text by.
struct SettingsView {
  show::ScreenState& screen;
  show::ShowSettings& settings;
  const text::FontTable& fonts;
};

// What a command does to the kept settings, the one place that says it: the interpreter applies
// every command through it and then draws, the checker applies every command through it and then
// looks at what would be drawn. FPRNT's placement is part of it (TextX and TextY); KALID's running
// position is not, since the figure moves it as it draws.
void ApplyCommand(const ScriptCommand& command, const SettingsView& state);

// The colour word PRINT draws with: background in the high byte, text colour added in 16 bits.
uint16_t PrintColours(const show::ShowSettings& settings);

// FPRNT's placement: sets TextX and TextY from the alignment words for this text; a word that
// matches none keeps the last value.
void PlaceText(const show::ScreenState& screen, const text::FontTable& fonts,
               show::ShowSettings& settings, std::string_view text);

}  // namespace vortelle::runner
