#include "transitions/band_effects.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <map>
#include <set>
#include <vector>

#include "transitions/dissolve_masks.hpp"
#include "transitions/transition_fixture.hpp"

namespace vortelle {
namespace {

using platform::GraphicsRegister;
using transitions::BlockMove;
using transitions::kDissolveMaskCount;
using transitions::kMaskRowBytes;
using transitions::kMaskRows;
using transitions::MaskByte;
using transitions::Slide;
using transitions::TileDraw;

TEST(DissolveMasks, RowZeroIsAsPublishedAndTheMasksShareOutEveryCell) {
  const uint8_t row_zero_of_mask_1[] = {0x03, 0x00, 0x0C, 0x0C, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x03,
                                        0xC0, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC3, 0x00};
  const uint8_t row_zero_of_mask_10[] = {0x3C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x30,
                                         0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                         0x00, 0x00, 0x00, 0x00, 0x00, 0x30};
  for (int u = 0; u < kMaskRowBytes; ++u) {
    EXPECT_EQ(MaskByte(1, 0, u), row_zero_of_mask_1[u]) << u;
    EXPECT_EQ(MaskByte(10, 0, u), row_zero_of_mask_10[u]) << u;
  }
  EXPECT_EQ(MaskByte(6, 0, 8), 0xF0);
  EXPECT_EQ(MaskByte(3, 0, 19), 0xC3);

  for (int mask = 1; mask <= kDissolveMaskCount; ++mask) {
    int bits = 0;
    for (int row = 0; row < kMaskRows; ++row) {
      int in_row = 0;
      for (int u = 0; u < kMaskRowBytes; ++u) {
        const uint8_t b = MaskByte(mask, row, u);
        in_row += std::popcount(b);
        // Bits come in aligned pairs: cells of 2 x 2 pixels.
        EXPECT_EQ(b & 0x55, (b & 0xAA) >> 1) << mask << " row " << row << " byte " << u;
      }
      EXPECT_GT(in_row, 0) << "mask " << mask << " misses row " << row;
      bits += in_row;
    }
    EXPECT_EQ(bits, 256) << mask;
  }
  for (int row = 0; row < kMaskRows; ++row) {
    for (int u = 0; u < kMaskRowBytes; ++u) {
      int seen = 0;
      for (int mask = 1; mask <= kDissolveMaskCount; ++mask) {
        EXPECT_EQ(seen & MaskByte(mask, row, u), 0) << "masks overlap at row " << row;
        seen |= MaskByte(mask, row, u);
      }
      EXPECT_EQ(seen, 0xFF) << "row " << row << " byte " << u;
    }
  }
}

// Whether the front pixel took the back page's colour, kept its old one, or neither.
enum class Took { Back, Kept, Other };

Took Pixel(const testing::TransitionFixture& f, const std::vector<uint8_t>& now, int x, int y) {
  const size_t i = static_cast<size_t>(y * 640 + x);
  if (now[i] == f.back[i]) return Took::Back;
  if (now[i] == f.front_before[i]) return Took::Kept;
  return Took::Other;
}

// Whether tile pixel (x, y) of a tile is selected by any of `masks`.
bool Selected(const std::set<int>& masks, int x, int y) {
  for (int mask : masks) {
    if (MaskByte(mask, y / 2, x / 8) & (0x80 >> (x % 8))) return true;
  }
  return false;
}

// Every pixel of the screen: tiles (column, row) -> masks they have received; other pixels kept.
void ExpectTiles(const testing::TransitionFixture& f,
                 const std::map<std::pair<int, int>, std::set<int>>& tiles) {
  const std::vector<uint8_t> now = f.Front();
  for (int y = 0; y < 350; ++y) {
    for (int x = 0; x < 640; ++x) {
      auto it = tiles.find({x / 160, y / 32});
      const bool selected = it != tiles.end() && Selected(it->second, x % 160, y % 32);
      ASSERT_EQ(Pixel(f, now, x, y), selected ? Took::Back : Took::Kept) << x << "," << y;
    }
  }
}

TEST(BandEffects, MaskedTileCopiesTheSelectedPixelsOnly) {
  testing::TransitionFixture f;
  platform::VideoAdapter& video = f.machine.video();
  // The bytes below the screen of the front page, which tile row 10 would reach.
  for (uint32_t i = 28'000; i < 28'160; ++i) video.Poke(1, i, 0x3C);
  transitions::CopyMaskedTile(f.machine, 1, 2, 3);
  transitions::CopyMaskedTile(f.machine, 3, 10, 7);
  ExpectTiles(f, {{{1, 2}, {3}}, {{3, 10}, {7}}});
  for (uint32_t i = 28'000; i < 28'160; ++i) ASSERT_EQ(video.Peek(1, i), 0x3C) << i;
  EXPECT_EQ(video.Graphics(GraphicsRegister::Mode), 0);
  EXPECT_EQ(video.Graphics(GraphicsRegister::EnableSetReset), 0x0F);
  EXPECT_EQ(video.Graphics(GraphicsRegister::ReadMapSelect), 0);
  EXPECT_EQ(video.MapMask(), 0x0F);
}

TEST(BandEffects, SlidesStartFromTheirEdge) {
  auto moves = [](Slide s) { return transitions::SlideMoves(s, 1, 0, 80, 349, 1, 0); };
  EXPECT_EQ(moves(Slide::Down).size(), 35u);
  EXPECT_EQ(moves(Slide::Down).front(), (BlockMove{1, 340, 80, 10, 1, 0}));
  EXPECT_EQ(moves(Slide::Down).back(), (BlockMove{1, 0, 80, 350, 1, 0}));
  EXPECT_EQ(moves(Slide::Up).front(), (BlockMove{1, 0, 80, 10, 1, 340}));
  EXPECT_EQ(moves(Slide::Up).size(), 35u);
  EXPECT_EQ(moves(Slide::Right).front(), (BlockMove{80, 0, 1, 350, 1, 0}));
  EXPECT_EQ(moves(Slide::Right).size(), 80u);
  EXPECT_EQ(moves(Slide::Left).front(), (BlockMove{1, 0, 1, 350, 80, 0}));
  EXPECT_EQ(moves(Slide::Left).size(), 80u);
  EXPECT_EQ(moves(Slide::Interlaced).size(), 160u);
  EXPECT_EQ(moves(Slide::Interlaced)[0], (BlockMove{1, 0, 1, 175, 80, 0, 1}));
  EXPECT_EQ(moves(Slide::Interlaced)[1], (BlockMove{80, 1, 1, 175, 1, 1, 1}));

  // On the screen, after the downward slide's first move rows 0 to 9 show the picture's rows 340 to
  // 349.
  {
    testing::TransitionFixture f;
    transitions::RunMove(f.machine.video(), moves(Slide::Down).front());
    const std::vector<uint8_t> now = f.Front();
    for (int y = 0; y < 350; ++y) {
      for (int x = 0; x < 640; ++x) {
        const size_t i = static_cast<size_t>(y * 640 + x);
        const uint8_t want = y < 10 ? f.back[i + 340 * 640] : f.front_before[i];
        ASSERT_EQ(now[i], want) << x << "," << y;
      }
    }
  }
  // After the first pair of the interlaced slide, the even rows' first byte column stands at the
  // right edge and the odd rows' last byte column at the left edge.
  {
    testing::TransitionFixture f;
    transitions::RunMove(f.machine.video(), moves(Slide::Interlaced)[0]);
    transitions::RunMove(f.machine.video(), moves(Slide::Interlaced)[1]);
    const std::vector<uint8_t> now = f.Front();
    for (int y = 0; y < 350; ++y) {
      for (int x = 0; x < 640; ++x) {
        const size_t i = static_cast<size_t>(y * 640 + x);
        uint8_t want = f.front_before[i];
        if (y % 2 == 0 && x >= 632) want = f.back[i - 632];
        if (y % 2 == 1 && x < 8) want = f.back[i + 632];
        ASSERT_EQ(now[i], want) << x << "," << y;
      }
    }
  }
}

TEST(BandEffects, TileDissolveGivesEveryTileItsTenMasksInAFixedTileOrder) {
  for (uint32_t state : {0x050000u, 0x123456u, 0xFFFFFFu}) {
    testing::TransitionFixture f;
    f.machine.random().set_state(state);
    const std::vector<TileDraw> draws = transitions::TileDissolveDraws(f.machine);
    ASSERT_EQ(draws.size(), 440u);
    const std::pair<int, int> first[] = {{1, 7}, {2, 2}, {3, 8}, {0, 4}, {1, 10}, {2, 5}, {3, 0}};
    for (size_t i = 0; i < std::size(first); ++i) {
      EXPECT_EQ((std::pair<int, int>(draws[i].column, draws[i].row)), first[i]) << i;
    }
    std::map<std::pair<int, int>, std::vector<int>> masks;
    for (const TileDraw& d : draws) masks[{d.column, d.row}].push_back(d.mask);
    ASSERT_EQ(masks.size(), 44u);
    for (const auto& [tile, got] : masks) {
      ASSERT_EQ(got.size(), 10u);
      // Ten masks in turn, each once, from the tile's random start.
      for (size_t k = 1; k < got.size(); ++k) EXPECT_EQ(got[k], got[k - 1] % 10 + 1);
    }

    // The first tile drawn on the screen is column 1 of tile row 7.
    f.machine.random().set_state(state);
    const TileDraw d = transitions::TileDissolveDraws(f.machine)[0];
    transitions::CopyMaskedTile(f.machine, d.column, d.row, d.mask);
    ExpectTiles(f, {{{1, 7}, {d.mask}}});
  }
}

TEST(BandEffects, BandDissolveTakesTheTileRowsFromTopToBottom) {
  const std::vector<std::vector<TileDraw>> passes = transitions::BandDissolvePasses();
  ASSERT_EQ(passes.size(), 35u);
  EXPECT_TRUE(passes[0].empty());
  // Fronts 0 to 3 start in passes 1, 3, 5 and 7.
  for (int front = 0; front < 4; ++front) {
    const auto& pass = passes[static_cast<size_t>(1 + 2 * front)];
    EXPECT_TRUE(std::count(pass.begin(), pass.end(), TileDraw{0, static_cast<int16_t>(front), 1}))
        << front;
  }
  EXPECT_EQ(passes.back(),
            (std::vector<TileDraw>{{0, 10, 10}, {1, 10, 10}, {2, 10, 10}, {3, 10, 10}}));
  // Every tile receives masks 1 to 10, in that order.
  std::map<std::pair<int, int>, std::vector<int>> masks;
  for (const auto& pass : passes) {
    for (const TileDraw& d : pass) masks[{d.column, d.row}].push_back(d.mask);
  }
  ASSERT_EQ(masks.size(), 44u);
  for (const auto& [tile, got] : masks) {
    EXPECT_EQ(got, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  }

  // On the screen: after pass 2 tile row 0 has masks 1 and 2; after pass 3 masks 1 to 3, and
  // tile row 1 mask 1.
  testing::TransitionFixture f;
  for (size_t pass = 0; pass <= 3; ++pass) {
    for (const TileDraw& d : passes[pass]) {
      transitions::CopyMaskedTile(f.machine, d.column, d.row, d.mask);
    }
    if (pass == 2) {
      ExpectTiles(f, {{{0, 0}, {1, 2}}, {{1, 0}, {1, 2}}, {{2, 0}, {1, 2}}, {{3, 0}, {1, 2}}});
    }
  }
  std::map<std::pair<int, int>, std::set<int>> want;
  for (int c = 0; c < 4; ++c) {
    want[{c, 0}] = {1, 2, 3};
    want[{c, 1}] = {1};
  }
  ExpectTiles(f, want);
}

}  // namespace
}  // namespace vortelle
