#pragma once

#include <cstdint>
#include <vector>

#include "platform/machine.hpp"
#include "platform/video_adapter.hpp"
#include "transitions/transition_state.hpp"

namespace vortelle::transitions {

// The wipe engines share one calling convention: an even mode reveals the back page on the front
// page piece by piece, an odd mode paints the pieces in colour `aux`; the mode also sets the
// size of the pieces. The steps run in batches, and a batch starts no earlier than
// pacing \ 20 ticks after the previous one started (pacing 5: no pause at all).

// Rings close in from the screen edge to the centre.
void WipeBoxIn(platform::Machine& machine, TransitionState& state, int16_t mode, int16_t aux,
               int16_t pacing);
// Rings open out from the centre to the screen edge.
void WipeBoxOut(platform::Machine& machine, TransitionState& state, int16_t mode, int16_t aux,
                int16_t pacing);
// 160 blocks of 40 x 35 pixels, four a step, in a scattered order that starts at random.
void WipeBlocks(platform::Machine& machine, TransitionState& state, int16_t mode, int16_t aux,
                int16_t pacing);
// Cells along anti-diagonals from the top-left to the bottom-right corner.
void WipeDiagonal(platform::Machine& machine, TransitionState& state, int16_t mode, int16_t aux,
                  int16_t pacing);

// Copies byte columns column .. column + width_bytes - 1 of rows row .. row + rows - 1 from the
// back page to the same place of the front page, all four planes at once through the latches
// (write mode 1). Relies on the map mask enabling all four planes; leaves write mode 0.
void CopyBlock(platform::VideoAdapter& video, int16_t column, int16_t row, int16_t width_bytes,
               int16_t rows);

// --- The patterns, as plans that the paced run carries out -----------------------------------

enum class PieceKind {
  Copy,  // CopyBlock(column, row, width in bytes, rows)
  Box,   // FillBox(x1, y1, x2, y2) in the fill colour
  Line,  // PlotLine(x1, y1, x2, y2) in the fill colour
};

struct Piece {
  PieceKind kind = PieceKind::Copy;
  int16_t a = 0, b = 0, c = 0, d = 0;
  friend bool operator==(const Piece&, const Piece&) = default;
};

struct WipeStep {
  std::vector<Piece> pieces;
  bool starts_batch = false;  // begins a new batch however full the current one is
};

struct WipePlan {
  int steps_per_batch = 1;
  std::vector<WipeStep> steps;
};

WipePlan BoxInPlan(int16_t mode);
WipePlan BoxOutPlan(int16_t mode);
// `first_block` is the block the first step starts with (an odd number 1 to 59 in a show).
WipePlan BlocksPlan(int16_t mode, int first_block);
WipePlan DiagonalPlan(int16_t mode);

// The paced run: before the first step of each batch, busy-wait (one Idle a pass) until the tick
// count reaches `deadline`, then set `deadline` to the tick count read plus `pace_ticks`; then
// draw the batch's steps.
void RunPaced(platform::Machine& machine, int32_t& deadline, int32_t pace_ticks,
              const WipePlan& plan, int16_t colour);

// Busy-waits while the tick count is below `deadline` (signed comparison), one Idle a pass.
void WaitForDeadline(platform::Machine& machine, int32_t deadline);

}  // namespace vortelle::transitions
