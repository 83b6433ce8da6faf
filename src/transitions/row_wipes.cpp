#include "transitions/row_wipes.hpp"

#include <vector>

namespace vortelle::transitions {

namespace {

using platform::kBytesPerRow;
using platform::kScreenWidth;

// `count` whole rows from `row` on; a row numbered 350 lies below the screen.
struct RowSpan {
  int row;
  int count;
};

// Steps and steps per batch of pattern s.
struct RowPattern {
  int steps = 0;
  int steps_per_batch = 1;
};

RowPattern PatternFor(int s) {
  switch (s) {
    case 1:
    case 3:
    case 4:
      return {88, 5};
    case 2:
      return {175, 5};
    case 5:
      return {50, 3};
    case 6:
      return {25, 2};
    default:
      return {};
  }
}

// The rows of step i of pattern s, in the order they are drawn.
std::vector<RowSpan> RowsOfStep(int s, int i) {
  std::vector<RowSpan> rows;
  switch (s) {
    case 1:  // curtains from the top and bottom edges, two rows each a step
      rows = {{2 * i, 2}, {349 - 2 * i, 2}};
      break;
    case 2:  // both halves downwards
      rows = {{i, 1}, {i + 175, 1}};
      break;
    case 3:  // quarters 1 and 2 downwards, 3 and 4 upwards
      rows = {{i, 1}, {349 - i, 1}, {i + 87, 1}, {262 - i, 1}};
      break;
    case 4:  // the four quarters downwards
      rows = {{i, 1}, {i + 87, 1}, {i + 175, 1}, {i + 262, 1}};
      break;
    case 5:  // seven blinds of 50 rows
      for (int k = 0; k <= 300; k += 50) rows.push_back({i + k, 1});
      break;
    case 6:  // fourteen blinds of 25 rows
      for (int k = 0; k <= 325; k += 25) rows.push_back({i + k, 1});
      break;
    default:
      break;
  }
  return rows;
}

}  // namespace

WipePlan RowsPlan(int16_t mode) {
  const bool fill = mode % 2 != 0;
  const int s = fill ? mode / 2 + 1 : mode / 2;
  const RowPattern pattern = PatternFor(s);
  WipePlan plan;
  plan.steps_per_batch = pattern.steps_per_batch;
  for (int i = 0; i < pattern.steps; ++i) {
    WipeStep& step = plan.steps.emplace_back();
    for (const RowSpan& span : RowsOfStep(s, i)) {
      if (!fill) {
        step.pieces.push_back({PieceKind::Copy, 0, static_cast<int16_t>(span.row), kBytesPerRow,
                               static_cast<int16_t>(span.count)});
        continue;
      }
      for (int r = span.row; r < span.row + span.count; ++r) {
        const auto y = static_cast<int16_t>(r);
        step.pieces.push_back({PieceKind::Line, 0, y, kScreenWidth - 1, y});
      }
    }
  }
  return plan;
}

void WipeRows(platform::Machine& machine, TransitionState& state, int16_t mode, int16_t aux,
              int16_t pacing) {
  const bool fill = mode % 2 != 0;
  if (fill) state.rows_fill = static_cast<int32_t>(machine.ReadTicks());
  RunPaced(machine, fill ? state.rows_fill : state.rows_reveal, pacing / 20, RowsPlan(mode), aux);
}

void WipeDissolve(platform::Machine& machine, TransitionState& state, int16_t /*mode*/,
                  int16_t /*aux*/, int16_t pacing) {
  WaitForDeadline(machine, state.dissolve_reveal);
  state.dissolve_reveal = static_cast<int32_t>(machine.ReadTicks()) + pacing / 5;
  platform::VideoAdapter& video = machine.video();
  uint32_t p = state.dissolve_position % kDissolveCells;
  for (uint32_t step = 0; step < kDissolveCells; ++step) {
    p = (p + kDissolveStride) % kDissolveCells;
    CopyBlock(video, static_cast<int16_t>(p % kBytesPerRow), static_cast<int16_t>(p / kBytesPerRow),
              1, 1);
    // A cell is a whole pass of the dissolve's loop (index arithmetic and a call), which costs
    // far more than the copy's two display-memory accesses.
    machine.SpendSteps(1);
  }
  state.dissolve_position = static_cast<uint16_t>(p);
}

}  // namespace vortelle::transitions
