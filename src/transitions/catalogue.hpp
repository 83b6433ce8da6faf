#pragma once

#include <cstdint>
#include <string_view>

#include "platform/machine.hpp"
#include "runner/screen_state.hpp"
#include "transitions/transition_state.hpp"

namespace vortelle::transitions {

// FADE: the effect number in characters 7-8 of the (folded) line; 1 to 19 reveal the back page
// on the front page, other numbers do nothing.
void RunFade(platform::Machine& machine, TransitionState& state, std::string_view line);
// CLR: the effect in characters 4-5, the colour in the two characters after the first comma;
// effects 1 to 6 paint the front page, other numbers do nothing.
void RunClr(platform::Machine& machine, TransitionState& state, const runner::ScreenState& screen,
            std::string_view line);

}  // namespace vortelle::transitions
