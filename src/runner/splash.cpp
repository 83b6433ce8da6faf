#include "runner/splash.hpp"

#include "runner/waits.hpp"

namespace vortelle::runner {

// FIXME: stub until the splash screen lands; only its wait and its settings.
void ShowSplash(platform::Machine& machine, ScreenState& screen, ShowSettings& settings,
                const text::FontTable&) {
  settings.BorderColour = 4;
  screen[ScreenWord::BoldOn] = -1;
  WaitTicks(machine, 90);
}

}  // namespace vortelle::runner
