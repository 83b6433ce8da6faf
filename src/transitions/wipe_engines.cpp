#include "transitions/wipe_engines.hpp"

#include <array>
#include <cmath>

#include "gfx/latch_copy.hpp"
#include "gfx/primitives.hpp"
#include "platform/graphics_registers.hpp"
#include "platform/random.hpp"

namespace vortelle::transitions {

namespace {

using platform::GraphicsRegister;
using platform::GraphicsWord;
using platform::kBytesPerRow;
using platform::kGraphicsPort;
using platform::kScreenHeight;
using platform::kScreenWidth;
using platform::kWriteMode0;
using platform::kWriteMode1;

constexpr int kRightEdge = kScreenWidth - 1;
constexpr int kBottomEdge = kScreenHeight - 1;

bool IsFill(int16_t mode) { return mode % 2 != 0; }

// Powers of two are worked out in floating point and rounded to the nearest integer, halves to
// the even neighbour, so 2 to the power -1 gives a piece size of 0.
int PowerOfTwo(int exponent) { return static_cast<int>(std::nearbyint(std::ldexp(1.0, exponent))); }

Piece Make(PieceKind kind, int a, int b, int c, int d) {
  return {kind, static_cast<int16_t>(a), static_cast<int16_t>(b), static_cast<int16_t>(c),
          static_cast<int16_t>(d)};
}

// One ring of the box wipes, ring 0 at the screen edge, s byte columns wide at the sides and 4s
// rows deep at the top and bottom: the bands span the ring's width, the side strips the height
// between the bands.
std::vector<Piece> Ring(bool fill, int s, int i) {
  if (!fill) {
    return {Make(PieceKind::Copy, s * i, 4 * s * i, kBytesPerRow - 2 * s * i, 4 * s),
            Make(PieceKind::Copy, s * i, kScreenHeight - 4 * s * (i + 1), kBytesPerRow - 2 * s * i,
                 4 * s),
            Make(PieceKind::Copy, s * i, 4 * s * (i + 1), s, kScreenHeight - 8 * s * (i + 1)),
            Make(PieceKind::Copy, kBytesPerRow - s * (i + 1), 4 * s * (i + 1), s,
                 kScreenHeight - 8 * s * (i + 1))};
  }
  // Both corners of a box are drawn, so every box reaches one pixel into the next ring.
  const int w = 8 * s;
  const int d = 4 * s;
  return {Make(PieceKind::Box, w * i, d * i, kRightEdge - w * i, d * (i + 1)),
          Make(PieceKind::Box, w * i, kBottomEdge - d * i, kRightEdge - w * i,
               kBottomEdge - d * (i + 1)),
          Make(PieceKind::Box, w * i, d * (i + 1), w * (i + 1), kBottomEdge - d * (i + 1)),
          Make(PieceKind::Box, kRightEdge - w * i, d * (i + 1), kRightEdge - w * (i + 1),
               kBottomEdge - d * (i + 1))};
}

enum class RingOrder { Inwards, Outwards };

WipePlan RingPlan(bool fill, int s, RingOrder order) {
  WipePlan plan;
  if (s < 1) return plan;
  const int last_ring = 40 / s - 1;
  plan.steps_per_batch = static_cast<int>(std::nearbyint(last_ring / 20.0 + 1.0));
  for (int k = 0; k <= last_ring; ++k) {
    plan.steps.push_back({Ring(fill, s, order == RingOrder::Inwards ? k : last_ring - k)});
  }
  return plan;
}

void Draw(platform::VideoAdapter& video, const Piece& piece, int16_t colour) {
  switch (piece.kind) {
    case PieceKind::Copy:
      CopyBlock(video, piece.a, piece.b, piece.c, piece.d);
      break;
    case PieceKind::Box:
      gfx::FillBox(video, piece.a, piece.b, piece.c, piece.d, colour);
      break;
    case PieceKind::Line:
      gfx::PlotLine(video, piece.a, piece.b, piece.c, piece.d, colour);
      break;
  }
}

}  // namespace

WipePlan BoxInPlan(int16_t mode) {
  return RingPlan(IsFill(mode), PowerOfTwo(mode / 2), RingOrder::Inwards);
}

WipePlan BoxOutPlan(int16_t mode) {
  const bool fill = IsFill(mode);
  return RingPlan(fill, fill ? mode / 2 + 1 : mode / 2, RingOrder::Outwards);
}

WipePlan BlocksPlan(int16_t mode, int first_block) {
  // The grid is 16 x 10 blocks of 5 byte columns (40 pixels) by 35 rows, whatever the mode.
  constexpr int kGridColumns = 16;
  constexpr int kBlocks = 160;
  constexpr int kSteps = 40;
  // The four jumps add up to 108 a step, and 108 x k is a multiple of 160 only for k = 40, 80,
  // ...: 40 steps of them show every block once.
  constexpr std::array<int, 4> kJumps = {13, 18, 43, 34};

  const bool fill = IsFill(mode);
  WipePlan plan;
  plan.steps_per_batch = 3;
  int b = first_block;
  for (int step = 0; step < kSteps; ++step) {
    WipeStep& s = plan.steps.emplace_back();
    for (int jump : kJumps) {
      const int x = b % kGridColumns;
      const int y = b / kGridColumns;
      // A fill box is 36 rows deep: it reaches one row into the block below.
      s.pieces.push_back(fill ? Make(PieceKind::Box, 40 * x, 35 * y, 40 * x + 39, 35 * y + 35)
                              : Make(PieceKind::Copy, 5 * x, 35 * y, 5, 35));
      b = (b + jump) % kBlocks;
    }
  }
  return plan;
}

WipePlan DiagonalPlan(int16_t mode) {
  const bool fill = IsFill(mode);
  const int s = fill ? PowerOfTwo(mode / 2) : PowerOfTwo(mode / 2 - 1);
  WipePlan plan;
  if (s < 1 || s > kBytesPerRow) return plan;
  // Cells are s byte columns wide and h rows high, so that a diagonal of 80 \ s cells spans the
  // screen's height.
  const int h = kScreenHeight / (kBytesPerRow / s) + 1;
  plan.steps_per_batch = (kScreenHeight / h) / 20 + 1;

  auto cell = [&](int x, int y) {
    return fill ? Make(PieceKind::Box, 8 * x, y, 8 * x + 8 * s - 1, y + h - 1)
                : Make(PieceKind::Copy, x, y, s, h);
  };
  int next = 0;  // the column just past the last cell of the latest up-right walk
  auto walk_up_right = [&](int x, int y, bool starts_batch) {
    WipeStep& step = plan.steps.emplace_back();
    step.starts_batch = starts_batch;
    for (; y >= 0; y -= h, x += s) step.pieces.push_back(cell(x, y));
    next = x;
  };
  auto walk_down_left = [&](int x, int y, bool starts_batch) {
    WipeStep& step = plan.steps.emplace_back();
    step.starts_batch = starts_batch;
    for (; y < kScreenHeight; y += h, x -= s) step.pieces.push_back(cell(x, y));
  };

  // Phase 1: the diagonals that start on the left edge, top to bottom.
  int last_start = 0;
  for (int y = 0; y < kScreenHeight; y += h) {
    walk_up_right(0, y, false);
    last_start = y;
  }
  // Phase 2: the diagonals that start on the bottom row of cells, until one reaches the right
  // edge. Each phase begins a batch of its own.
  bool first = true;
  for (int x = s; s + next < kBytesPerRow; x += s, first = false) {
    walk_up_right(x, last_start, first);
  }
  // Phase 3: the rest, walked down-left from the top row, ending in the bottom-right corner.
  const int x = next;
  first = true;
  for (int y = 0; y < kScreenHeight; y += h, first = false) walk_down_left(x, y, first);
  return plan;
}

void WaitForDeadline(platform::Machine& machine, int32_t deadline) {
  // The emulated tick count never wraps at midnight, so every deadline is reached.
  while (static_cast<int32_t>(machine.ReadTicks()) < deadline) {
    machine.Idle(platform::WaitKind::Time);
  }
}

void RunPaced(platform::Machine& machine, int32_t& deadline, int32_t pace_ticks,
              const WipePlan& plan, int16_t colour) {
  const int per_batch = plan.steps_per_batch < 1 ? 1 : plan.steps_per_batch;
  int in_batch = 0;
  for (const WipeStep& step : plan.steps) {
    if (step.starts_batch || in_batch == per_batch) in_batch = 0;
    if (in_batch == 0) {
      WaitForDeadline(machine, deadline);
      deadline = static_cast<int32_t>(machine.ReadTicks()) + pace_ticks;
    }
    ++in_batch;
    for (const Piece& piece : step.pieces) Draw(machine.video(), piece, colour);
  }
}

void CopyBlock(platform::VideoAdapter& video, int16_t column, int16_t row, int16_t width_bytes,
               int16_t rows) {
  video.OutWord(kGraphicsPort, GraphicsWord(GraphicsRegister::Mode, kWriteMode1));
  int32_t offset = int32_t{row} * kBytesPerRow + column;
  for (int r = 0; r < rows; ++r) {
    gfx::CopyLatchedBytes(video, offset, offset, width_bytes);
    offset += kBytesPerRow;
  }
  video.OutWord(kGraphicsPort, GraphicsWord(GraphicsRegister::Mode, kWriteMode0));
}

void WipeBoxIn(platform::Machine& machine, TransitionState& state, int16_t mode, int16_t aux,
               int16_t pacing) {
  RunPaced(machine, IsFill(mode) ? state.box_in_fill : state.box_in_reveal, pacing / 20,
           BoxInPlan(mode), aux);
}

void WipeBoxOut(platform::Machine& machine, TransitionState& state, int16_t mode, int16_t aux,
                int16_t pacing) {
  RunPaced(machine, IsFill(mode) ? state.box_out_fill : state.box_out_reveal, pacing / 20,
           BoxOutPlan(mode), aux);
}

void WipeBlocks(platform::Machine& machine, TransitionState& state, int16_t mode, int16_t aux,
                int16_t pacing) {
  const int first = 2 * static_cast<int>(std::floor(machine.random().NextRandom() * 30)) + 1;
  RunPaced(machine, IsFill(mode) ? state.blocks_fill : state.blocks_reveal, pacing / 20,
           BlocksPlan(mode, first), aux);
}

void WipeDiagonal(platform::Machine& machine, TransitionState& state, int16_t mode, int16_t aux,
                  int16_t pacing) {
  RunPaced(machine, IsFill(mode) ? state.diagonal_fill : state.diagonal_reveal, pacing / 20,
           DiagonalPlan(mode), aux);
}

}  // namespace vortelle::transitions
