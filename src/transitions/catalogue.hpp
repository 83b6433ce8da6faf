#pragma once

#include <cstdint>
#include <string_view>

#include "platform/machine.hpp"
#include "runner/screen_state.hpp"

namespace vortelle::transitions {

// What the wipe engines keep between runs: one pacing deadline per engine variant and the
// dissolve position. Created with the show, afresh after LOOP.
struct TransitionState {
  int32_t box_in_reveal = 0, box_in_fill = 0;
  int32_t box_out_reveal = 0, box_out_fill = 0;
  int32_t blocks_reveal = 0, blocks_fill = 0;
  int32_t diagonal_reveal = 0, diagonal_fill = 0;
  int32_t rows_reveal = 0, rows_fill = 0;
  int32_t dissolve_reveal = 0;
  uint16_t dissolve_position = 0;
};

// FADE: the effect number in characters 7-8 of the (folded) line.
void RunFade(platform::Machine& machine, TransitionState& state, std::string_view line);
// CLR: the effect in characters 4-5, the colour in the two characters after the first comma.
void RunClr(platform::Machine& machine, TransitionState& state, const runner::ScreenState& screen,
            std::string_view line);

}  // namespace vortelle::transitions
