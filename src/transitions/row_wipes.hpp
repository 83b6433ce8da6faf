#pragma once

#include <cstdint>

#include "platform/machine.hpp"
#include "transitions/transition_state.hpp"
#include "transitions/wipe_engines.hpp"

namespace vortelle::transitions {

// Whole screen rows: curtains, split wipes and blinds, one of six patterns chosen by the piece
// size (mode \ 2 for a reveal, mode \ 2 + 1 for a fill). The reveal copies the rows from the back
// page; the fill draws them as lines in colour `aux`. Paced like the other wipe engines; the
// fill does not wait for an earlier fill's deadline.
void WipeRows(platform::Machine& machine, TransitionState& state, int16_t mode, int16_t aux,
              int16_t pacing);
WipePlan RowsPlan(int16_t mode);

// The 28,000 byte cells (8 x 1 pixels) of the screen one by one, in a fixed scattered order
// that every run repeats. Reveal only. It waits for its deadline once, before the first cell, and
// sets the next deadline pacing \ 5 ticks on; the cells then come at the speed of the copies.
void WipeDissolve(platform::Machine& machine, TransitionState& state, int16_t mode, int16_t aux,
                  int16_t pacing);

// The dissolve's cells: cell p is byte column p mod 80 of row p \ 80. Each step moves 2433 cells
// on; 2433 and 28,000 have no common factor, so a run visits every cell once and ends where it
// began.
inline constexpr uint32_t kDissolveCells = 28'000;
inline constexpr uint32_t kDissolveStride = 2433;

}  // namespace vortelle::transitions
