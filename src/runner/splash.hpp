#pragma once

#include "platform/machine.hpp"
#include "show/screen_state.hpp"
#include "show/show_settings.hpp"
#include "text/gfn_font.hpp"

namespace vortelle::runner {

// The title screen that opens every pass of a show, held for 90 ticks.
void ShowSplash(platform::Machine& machine, show::ScreenState& screen, show::ShowSettings& settings,
                const text::FontTable& fonts);

// For test harnesses that play many shows a second (the fuzzers): leaves the screen state and the
// settings as ShowSplash leaves them, without drawing the screen or waiting its 90 ticks.
void SkipSplash(show::ScreenState& screen, show::ShowSettings& settings);

}  // namespace vortelle::runner
