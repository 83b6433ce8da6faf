#include "transitions/wipe_engines.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "transitions/row_wipes.hpp"
#include "transitions/transition_fixture.hpp"

namespace vortelle {
namespace {

using transitions::Piece;
using transitions::PieceKind;
using transitions::WipePlan;

Piece Copy(int column, int row, int width, int rows) {
  return {PieceKind::Copy, static_cast<int16_t>(column), static_cast<int16_t>(row),
          static_cast<int16_t>(width), static_cast<int16_t>(rows)};
}

int Batches(const WipePlan& plan) {
  int batches = 0;
  int in_batch = 0;
  for (const auto& step : plan.steps) {
    if (step.starts_batch || in_batch == plan.steps_per_batch) in_batch = 0;
    if (in_batch++ == 0) ++batches;
  }
  return batches;
}

// The rows of the screen that a plan's copies or lines reach, each as often as it is reached.
std::multiset<int> RowsReached(const WipePlan& plan) {
  std::multiset<int> rows;
  for (const auto& step : plan.steps) {
    for (const Piece& p : step.pieces) {
      if (p.kind == PieceKind::Line) rows.insert(p.b);
      if (p.kind == PieceKind::Copy) {
        for (int r = p.b; r < p.b + p.d; ++r) rows.insert(r);
      }
    }
  }
  return rows;
}

TEST(WipeEngines, BoxInClosesWithTheRingAroundTheMiddle) {
  WipePlan plan = transitions::BoxInPlan(2);
  ASSERT_EQ(plan.steps.size(), 20u);
  EXPECT_EQ(Batches(plan), 10);
  EXPECT_EQ(plan.steps.back().pieces,
            (std::vector<Piece>{Copy(38, 152, 4, 8), Copy(38, 190, 4, 8), Copy(38, 160, 2, 30),
                                Copy(40, 160, 2, 30)}));
  EXPECT_EQ(plan.steps.front().pieces[0], Copy(0, 0, 80, 8));

  WipePlan fill = transitions::BoxInPlan(1);
  ASSERT_EQ(fill.steps.size(), 40u);
  EXPECT_EQ(Batches(fill), 14);
  EXPECT_EQ(fill.steps.front().pieces, (std::vector<Piece>{{PieceKind::Box, 0, 0, 639, 4},
                                                           {PieceKind::Box, 0, 349, 639, 345},
                                                           {PieceKind::Box, 0, 4, 8, 345},
                                                           {PieceKind::Box, 639, 4, 631, 345}}));
}

TEST(WipeEngines, BoxOutOpensWithTheInnermostRing) {
  WipePlan plan = transitions::BoxOutPlan(2);
  ASSERT_EQ(plan.steps.size(), 40u);
  EXPECT_EQ(Batches(plan), 14);
  // Ring 39: columns 39 and 40, rows 156 to 193.
  EXPECT_EQ(plan.steps.front().pieces,
            (std::vector<Piece>{Copy(39, 156, 2, 4), Copy(39, 190, 2, 4), Copy(39, 160, 1, 30),
                                Copy(40, 160, 1, 30)}));
  EXPECT_EQ(transitions::BoxOutPlan(1).steps.size(), 40u);
}

TEST(WipeEngines, BlocksVisitEveryBlockOnceFromAnyStart) {
  WipePlan plan = transitions::BlocksPlan(0, 1);
  auto block = [](int b) { return Copy(5 * (b % 16), 35 * (b / 16), 5, 35); };
  EXPECT_EQ(plan.steps[0].pieces, (std::vector<Piece>{block(1), block(14), block(32), block(75)}));
  EXPECT_EQ(plan.steps[1].pieces[0], block(109));
  EXPECT_EQ(Batches(plan), 14);
  for (int start = 1; start <= 59; start += 2) {
    std::set<std::pair<int, int>> seen;
    for (const auto& step : transitions::BlocksPlan(0, start).steps) {
      for (const Piece& p : step.pieces) seen.insert({p.a, p.b});
    }
    EXPECT_EQ(seen.size(), 160u) << start;
  }
  // The fill's boxes are one row deeper than the blocks.
  EXPECT_EQ(transitions::BlocksPlan(1, 1).steps[0].pieces[0],
            (Piece{PieceKind::Box, 40, 0, 79, 35}));
}

TEST(WipeEngines, DiagonalsRunFromTheTopLeftToTheBottomRightCorner) {
  WipePlan reveal = transitions::DiagonalPlan(2);
  ASSERT_EQ(reveal.steps.size(), 149u);
  EXPECT_EQ(Batches(reveal), 39);
  EXPECT_EQ(reveal.steps.front().pieces, std::vector<Piece>{Copy(0, 0, 1, 5)});
  EXPECT_EQ(reveal.steps.back().pieces, std::vector<Piece>{Copy(79, 345, 1, 5)});
  // Phase 2 starts at walk 70, phase 3 (from column 79) at walk 79.
  EXPECT_TRUE(reveal.steps[70].starts_batch);
  EXPECT_EQ(reveal.steps[79].pieces.front(), Copy(79, 0, 1, 5));

  WipePlan fill = transitions::DiagonalPlan(3);
  ASSERT_EQ(fill.steps.size(), 78u);
  EXPECT_EQ(Batches(fill), 40);
  EXPECT_EQ(fill.steps[39].pieces.front(), (Piece{PieceKind::Box, 624, 0, 639, 8}));
  // The last row of cells reaches row 350, below the screen.
  EXPECT_EQ(fill.steps.back().pieces, (std::vector<Piece>{{PieceKind::Box, 624, 342, 639, 350}}));
}

TEST(WipeEngines, RowPatternsCoverEveryRowInTheirBatches) {
  struct Case {
    int16_t mode;
    size_t steps;
    int batches;
  };
  for (Case c : {Case{2, 88, 18}, Case{4, 175, 35}, Case{6, 88, 18}, Case{8, 88, 18},
                 Case{10, 50, 17}, Case{12, 25, 13}, Case{11, 25, 13}}) {
    WipePlan plan = transitions::RowsPlan(c.mode);
    EXPECT_EQ(plan.steps.size(), c.steps) << c.mode;
    EXPECT_EQ(Batches(plan), c.batches) << c.mode;
    std::multiset<int> rows = RowsReached(plan);
    for (int r = 0; r < 350; ++r) EXPECT_GE(rows.count(r), 1u) << c.mode << " row " << r;
  }
  // The curtains: rows 0, 1 and 349 (and 350, below the screen) first; they meet at 175.
  WipePlan curtains = transitions::RowsPlan(2);
  EXPECT_EQ(curtains.steps.front().pieces,
            (std::vector<Piece>{Copy(0, 0, 80, 2), Copy(0, 349, 80, 2)}));
  EXPECT_EQ(curtains.steps.back().pieces,
            (std::vector<Piece>{Copy(0, 174, 80, 2), Copy(0, 175, 80, 2)}));
  // The quarter wipes copy rows 87 and 262 twice.
  EXPECT_EQ(RowsReached(transitions::RowsPlan(6)).count(87), 2u);
  EXPECT_EQ(RowsReached(transitions::RowsPlan(8)).count(262), 2u);
  // Blinds of 25 rows, for the reveal and the fill: step 0 does rows 0, 25, ..., 325.
  for (int16_t mode : {12, 11}) {
    std::multiset<int> first = RowsReached({1, {transitions::RowsPlan(mode).steps[0]}});
    std::multiset<int> want;
    for (int k = 0; k <= 325; k += 25) want.insert(k);
    EXPECT_EQ(first, want) << mode;
  }
}

TEST(WipeEngines, DissolveShowsTheCellsInTheSameScatteredOrderEveryRun) {
  // From position 0 the first cells are 2433 (column 33, row 30), 4866 and 7299 (column 19,
  // row 91); every run ends where it began.
  uint32_t p = 0;
  std::vector<uint32_t> first;
  std::vector<bool> seen(transitions::kDissolveCells);
  for (uint32_t i = 0; i < transitions::kDissolveCells; ++i) {
    p = (p + transitions::kDissolveStride) % transitions::kDissolveCells;
    if (i < 3) first.push_back(p);
    seen[p] = true;
  }
  EXPECT_EQ(first, (std::vector<uint32_t>{2433, 4866, 7299}));
  EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 28'000);

  // On the screen: run a whole dissolve, put the old front page back, and stop a second run
  // from the host once its first cells have cost drawing time. The cells shown by then are the
  // first ones of the order.
  testing::TransitionFixture f;
  transitions::WipeDissolve(f.machine, f.state, 2, 0, 25);
  EXPECT_TRUE(f.Front() == f.back);
  EXPECT_EQ(f.state.dissolve_position, 0);
  f.SetFront(f.front_before);
  f.machine.SetSpeed(platform::Speed::Period);
  f.host.stop_on_progress = true;
  EXPECT_THROW(transitions::WipeDissolve(f.machine, f.state, 2, 0, 25), platform::StopRequested);
  std::vector<uint32_t> shown;
  const std::vector<uint8_t> now = f.Front();
  for (uint32_t cell = 0; cell < transitions::kDissolveCells; ++cell) {
    const size_t at = (cell / 80) * 640 + (cell % 80) * 8;
    auto same = [&](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
      return std::equal(a.begin() + at, a.begin() + at + 8, b.begin() + at);
    };
    if (!same(now, f.front_before)) {
      EXPECT_TRUE(same(now, f.back)) << cell;
      shown.push_back(cell);
    }
  }
  ASSERT_GE(shown.size(), 1u);
  std::vector<uint32_t> want;
  for (uint32_t q = 0; want.size() < shown.size();) {
    q = (q + transitions::kDissolveStride) % transitions::kDissolveCells;
    want.push_back(q);
  }
  std::sort(want.begin(), want.end());
  EXPECT_EQ(shown, want);
}

}  // namespace
}  // namespace vortelle
