/*
 * Draws the title screen that opens a pass and holds it there, or, through SkipSplash, only sets
 * the state that screen would leave behind. ShowSplash first fills all 25 text rows with the
 * repeated name in dark grey. It then draws the red border and records it, writes the maker lines
 * with bold off, stacks three panels, and writes the title with bold on. Both functions leave
 * BorderColour red and BoldOn at -1, so a script starts the same whether the screen was drawn or
 * skipped.
 */
#include "runner/splash.hpp"

#include "draw/border.hpp"
#include "gfx/line.hpp"
#include "runner/waits.hpp"
#include "text/proportional_text.hpp"
#include "text/rom_text.hpp"

namespace vortelle::runner {

namespace {

constexpr const char* kRowText =
    "   Vortelle   Vortelle   Vortelle   Vortelle   Vortelle   Vortelle   Vortelle   ";
constexpr const char* kTitle = "V O R T E L L E";

// Who made the player: its name, what it is, where it comes from, and a notice.
constexpr const char* kMakerName = "Vortelle";
constexpr const char* kMakerWhat = "picture show player";
constexpr const char* kMakerWhere = "by the Vortelle team";
constexpr const char* kMakerNotice = "free software";

constexpr int16_t kDarkGrey = 8;
constexpr int16_t kBlue = 1;
constexpr int16_t kRed = 4;
constexpr int16_t kLightGrey = 7;
constexpr int16_t kLightRed = 12;
constexpr int16_t kYellow = 14;
constexpr int16_t kWhite = 15;

// One panel of the stack: vertical lines from left to right, so it grows across the screen.
void DrawPanel(platform::VideoAdapter& video, int16_t left, int16_t top, int16_t colour) {
  // Each panel is 301 columns wide (left to left + 300, both included) and 110 rows tall (top to
  // top + 109).
  for (int16_t x = left; x <= left + 300; ++x) {
    gfx::DrawLine(video, x, top, x, static_cast<int16_t>(top + 109), colour);
  }
}

}  // namespace

void ShowSplash(platform::Machine& machine, show::ScreenState& screen, show::ShowSettings& settings,
                const text::FontTable& fonts) {
  platform::VideoAdapter& video = machine.video();
  for (int16_t row = 1; row <= 25; ++row) text::PrintRomText(machine, row, 1, kRowText, kDarkGrey);

  // The colour is recorded in the settings as well as drawn, and SkipSplash records the same
  // value.
  settings.BorderColour = kRed;
  draw::DrawBorder(video, kRed);

  text::DrawText(machine, screen, fonts, 445, 180, kMakerName, kLightRed, 1.0);
  screen[show::ScreenWord::BoldOn] = 0;
  text::DrawText(machine, screen, fonts, 470, 202, kMakerWhat, kYellow, 1.0);
  text::DrawText(machine, screen, fonts, 450, 222, kMakerWhere, kYellow, 1.0);
  text::DrawText(machine, screen, fonts, 460, 245, kMakerNotice, kWhite, 1.0);

  // The panels are drawn back to front, each 20 pixels left of and below the one before, so blue
  // covers part of light grey and red covers part of both.
  DrawPanel(video, 120, 80, kLightGrey);
  DrawPanel(video, 100, 100, kBlue);
  DrawPanel(video, 80, 120, kRed);

  // Bold is turned on again for the title and stays on, which is the value SkipSplash writes.
  screen[show::ScreenWord::BoldOn] = -1;
  text::DrawText(machine, screen, fonts, 165, 170, kTitle, kWhite, 1.0);

  WaitTicks(machine, 90);
}

void SkipSplash(show::ScreenState& screen, show::ShowSettings& settings) {
  settings.BorderColour = kRed;
  screen[show::ScreenWord::BoldOn] = -1;
}

}  // namespace vortelle::runner
