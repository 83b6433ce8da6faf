#pragma once

#include "platform/machine.hpp"
#include "runner/screen_state.hpp"
#include "runner/show_settings.hpp"
#include "text/gfn_font.hpp"

namespace vortelle::runner {

// The title screen that opens every pass of a show, held for 90 ticks.
void ShowSplash(platform::Machine& machine, ScreenState& screen, ShowSettings& settings,
                const text::FontTable& fonts);

}  // namespace vortelle::runner
