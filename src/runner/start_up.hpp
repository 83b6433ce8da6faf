#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/machine.hpp"
#include "runner/show.hpp"
#include "show/screen_state.hpp"
#include "show/show_errors.hpp"
#include "show/show_settings.hpp"
#include "text/gfn_font.hpp"

namespace vortelle::runner {

// The bits of DetectAdapter's answer that start-up tests.
inline constexpr uint16_t kAdapterHerculesClass = 0x0001;  // port 3BAh retrace bit toggles
inline constexpr uint16_t kAdapterCga = 0x0002;
inline constexpr uint16_t kAdapterEgaMono = 0x0004;
inline constexpr uint16_t kAdapterEgaColour = 0x0008;
inline constexpr uint16_t kAdapterVgaMono = 0x0010;
inline constexpr uint16_t kAdapterVgaColour = 0x0020;
inline constexpr uint16_t kAdapterCode7Colour = 0x0200;  // display code 7 on the colour CRTC

inline constexpr const char* kDefaultScriptName = "VORTELLE.SPT";
// Start-up draws the splash screen with a character spacing of 3; the script starts with 4.
inline constexpr int16_t kSplashCharSpacing = 3;
inline constexpr int16_t kScriptCharSpacing = 4;
inline constexpr const char* kDefaultFontName = "HELV12";

// Prepares a pass of the show and hands over to the interpreter; never returns.
[[noreturn]] void StartUp(Show& show);

// The values start-up gives the settings and the screen words before the splash screen: video
// mode 5, bold text of size 1 in white on blue, PRINT at row 2, column 2.
void SetStartValues(show::ScreenState& screen, show::ShowSettings& settings);
// One font slot, for the default font.
void MakeFontTable(show::ScreenState& screen, text::FontTable& fonts);

// The state start-up reaches without drawing or loading anything, for the checker, in two steps
// around the loading of the default font: the state the font is loaded in (the space is as wide
// as the character spacing then, 3), and the state the script's first line finds, as the splash
// screen leaves it. `mouse_result` is the mouse driver's answer to its reset (-1 with a mouse, 0
// without), which start-up keeps as MouseOn.
void EnterFontLoadState(show::ScreenState& screen, show::ShowSettings& settings,
                        text::FontTable& fonts, int16_t mouse_result);
void EnterScriptState(show::ScreenState& screen, show::ShowSettings& settings);

// Probes the display hardware; a non-zero answer is kept in the show and returned again.
uint16_t DetectAdapter(Show& show);
// Asks the video BIOS whether the resident Hercules graphics driver is loaded.
bool HerculesDriverPresent(platform::Machine& machine);
// Selects the mode that VideoMode names (5: 640 x 350, 16 colours) and fills the geometry words.
void SetVideoMode(platform::Machine& machine, show::ScreenState& screen);
// The geometry words of the 640 x 350 mode.
void SetScreenGeometry(show::ScreenState& screen);

// The orderly way out: text mode, cleared screen, grey on black, cursor at row 10, column 1;
// then the show ends with exit code 0. `reason` goes to the run log.
[[noreturn]] void EndShow(platform::Machine& machine, std::string reason = "end of script",
                          show::ShowEnded::Cause cause = show::ShowEnded::Cause::EndOfScript);
// EndShow's screen steps alone, for the other endings that leave like it.
void EndShowScreen(platform::Machine& machine);

// The script name from the command tail: leading blanks dropped, a to z upper-cased; a tail of
// blanks only, or none, gives VORTELLE.SPT.
std::string ScriptNameFromTail(std::string_view tail);

}  // namespace vortelle::runner
