#include "transitions/band_effects.hpp"

#include <array>

#include "gfx/latch_copy.hpp"
#include "platform/graphics_registers.hpp"
#include "platform/random.hpp"
#include "show/rounding.hpp"
#include "transitions/dissolve_masks.hpp"

namespace vortelle::transitions {

namespace {

using platform::GraphicsRegister;
using platform::GraphicsWord;
using platform::kAllPlanes;
using platform::kBytesPerRow;
using platform::kFunctionReplace;
using platform::kGraphicsPort;
using platform::kNoPlanes;
using platform::kScreenHeight;
using platform::kSequencerPort;
using platform::kWriteMode0;
using platform::kWriteMode1;
using platform::PlaneBit;
using platform::SequencerRegister;
using platform::SequencerWord;
using platform::VideoAdapter;

constexpr int kTileBytes = 20;     // 160 pixels
constexpr int kTileHeight = 32;    // rows; mask row j covers tile rows 2j and 2j + 1
constexpr int kSlideRowStep = 10;  // rows a vertical slide shows per move

}  // namespace

void MoveBlockInterleaved(VideoAdapter& video, int16_t src_column, int16_t src_row,
                          int16_t width_bytes, int16_t rows, int16_t dst_column, int16_t dst_row,
                          int16_t skip_rows) {
  video.OutWord(kGraphicsPort, GraphicsWord(GraphicsRegister::Mode, kWriteMode1));
  int32_t source = int32_t{src_row} * kBytesPerRow + src_column - 1;
  int32_t destination = int32_t{dst_row} * kBytesPerRow + dst_column - 1;
  const int32_t advance = (int32_t{skip_rows} + 1) * kBytesPerRow;
  for (int r = 0; r < rows; ++r) {
    gfx::CopyLatchedBytes(video, source, destination, width_bytes);
    source += advance;
    destination += advance;
  }
  video.OutWord(kGraphicsPort, GraphicsWord(GraphicsRegister::Mode, kWriteMode0));
}

void RunMove(VideoAdapter& video, const BlockMove& m) {
  MoveBlockInterleaved(video, m.src_column, m.src_row, m.width_bytes, m.rows, m.dst_column,
                       m.dst_row, m.skip_rows);
}

std::vector<BlockMove> SlideMoves(Slide slide, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                                  int16_t dx, int16_t dy) {
  const int w = x2 - x1 + 1;
  const int h = y2 - y1 + 1;
  auto move = [](int src_column, int src_row, int width, int rows, int dst_column, int dst_row,
                 int skip = 0) {
    return BlockMove{static_cast<int16_t>(src_column), static_cast<int16_t>(src_row),
                     static_cast<int16_t>(width),      static_cast<int16_t>(rows),
                     static_cast<int16_t>(dst_column), static_cast<int16_t>(dst_row),
                     static_cast<int16_t>(skip)};
  };
  std::vector<BlockMove> moves;
  switch (slide) {
    case Slide::Down:
      // The picture's bottom rows appear at the top and it drops 10 rows a move.
      for (int k = h - kSlideRowStep; k > 0; k -= kSlideRowStep) {
        moves.push_back(move(x1, y1 + k, w, h - k, dx, dy));
      }
      moves.push_back(move(x1, y1, w, h, dx, dy));
      break;
    case Slide::Up:
      for (int k = h - kSlideRowStep; k > 0; k -= kSlideRowStep) {
        moves.push_back(move(x1, y1, w, h - k, dx, dy + k));
      }
      moves.push_back(move(x1, y1, w, h, dx, dy));
      break;
    case Slide::Right:
      for (int m = w - 1; m >= 0; --m) moves.push_back(move(x1 + m, y1, w - m, h, dx, dy));
      break;
    case Slide::Left:
      for (int m = w - 1; m >= 0; --m) moves.push_back(move(x1, y1, w - m, h, dx + m, dy));
      break;
    case Slide::Interlaced: {
      // The rows y1, y1 + 2, ... come in from the right edge, the rows between from the left.
      const int half = h / 2;
      const int rest = h - half;
      for (int m = w - 1; m >= 0; --m) {
        moves.push_back(move(x1, y1, w - m, rest, dx + m, dy, 1));
        moves.push_back(move(x1 + m, y1 + 1, w - m, half, dx, dy + 1, 1));
      }
      break;
    }
  }
  return moves;
}

void CopyMaskedTile(platform::Machine& machine, int16_t tile_column, int16_t tile_row,
                    int16_t mask_number) {
  if (mask_number < 1 || mask_number > kDissolveMaskCount || tile_column < 0 ||
      tile_column >= kTileColumns || tile_row < 0 || tile_row >= kTileRows) {
    return;
  }
  VideoAdapter& video = machine.video();
  // Write mode 0, no rotation, replace, no set/reset: a written byte reaches the planes through
  // the bit mask, and the latches fill in the bits it leaves out.
  video.OutWord(kGraphicsPort, GraphicsWord(GraphicsRegister::Mode, kWriteMode0));
  video.OutWord(kGraphicsPort, GraphicsWord(GraphicsRegister::DataRotate, kFunctionReplace));
  video.OutWord(kGraphicsPort, GraphicsWord(GraphicsRegister::EnableSetReset, kNoPlanes));

  const uint32_t back = platform::PageOffset(platform::kBackPage);
  const int first_row = tile_row * kTileHeight;
  uint32_t offset = static_cast<uint32_t>(first_row * kBytesPerRow + tile_column * kTileBytes);
  for (int row = 0; row < kTileHeight; ++row, offset += kBytesPerRow) {
    // The last tile row reaches two rows below the screen; those are not drawn.
    if (first_row + row >= kScreenHeight) break;
    for (int u = 0; u < kTileBytes; ++u) {
      video.OutWord(kGraphicsPort,
                    GraphicsWord(GraphicsRegister::BitMask, MaskByte(mask_number, row / 2, u)));
      // Each plane's bits come from a different byte of the back page, so the planes go one by
      // one: read the back page's byte of this plane, enable only this plane, load the latches
      // from the front page and write, so the unmasked bits keep the front page's pixels.
      for (int plane = 3; plane >= 0; --plane) {
        video.OutWord(kGraphicsPort,
                      GraphicsWord(GraphicsRegister::ReadMapSelect, static_cast<uint8_t>(plane)));
        const uint8_t value = video.Read(back + offset + static_cast<uint32_t>(u));
        video.OutWord(kSequencerPort, SequencerWord(SequencerRegister::MapMask, PlaneBit(plane)));
        video.Read(offset + static_cast<uint32_t>(u));
        video.Write(offset + static_cast<uint32_t>(u), value);
      }
    }
  }
  video.OutWord(kGraphicsPort, GraphicsWord(GraphicsRegister::EnableSetReset, kAllPlanes));
  video.OutWord(kSequencerPort, SequencerWord(SequencerRegister::MapMask, kAllPlanes));
  machine.SpendSteps(1);
}

std::vector<TileDraw> TileDissolveDraws(platform::Machine& machine) {
  constexpr int kTiles = kTileColumns * kTileRows;  // 44
  // 25 and 44 have no common factor, so every cycle of 44 steps visits each tile once.
  constexpr int kTileStride = 25;
  std::array<int, kTiles> mask{};  // by tile number row x 4 + column
  for (int column = 0; column < kTileColumns; ++column) {
    for (int row = 0; row < kTileRows; ++row) {
      const int r = show::RoundToInt16(machine.random().NextRandom() * 11);
      mask[static_cast<size_t>(row * kTileColumns + column)] = r % 10 + 1;
    }
  }
  std::vector<TileDraw> draws;
  int t = 4;
  for (int cycle = 0; cycle < kDissolveMaskCount; ++cycle) {
    for (int step = 0; step < kTiles; ++step) {
      t = (t + kTileStride) % kTiles;
      int& m = mask[static_cast<size_t>(t)];
      draws.push_back({static_cast<int16_t>(t % kTileColumns),
                       static_cast<int16_t>(t / kTileColumns), static_cast<int16_t>(m)});
      m = m % kDissolveMaskCount + 1;
    }
  }
  return draws;
}

void TileDissolve(platform::Machine& machine) {
  for (const TileDraw& draw : TileDissolveDraws(machine)) {
    CopyMaskedTile(machine, draw.column, draw.row, draw.mask);
  }
}

std::vector<std::vector<TileDraw>> BandDissolvePasses() {
  // Four fronts, each a mask counter and a tile row; a front starts drawing when its counter
  // reaches 1 and moves on to the next free tile row when it passes 10.
  std::array<int, 4> p = {0, -2, -4, -6};
  std::array<int, 4> r = {0, 1, 2, 3};
  int next_row = 4;
  std::vector<std::vector<TileDraw>> passes;
  while (next_row <= kTileRows - 1 || p[2] <= kDissolveMaskCount) {
    std::vector<TileDraw>& pass = passes.emplace_back();
    for (size_t f = 0; f < p.size(); ++f) {
      if (p[f] < 1 || p[f] > kDissolveMaskCount) continue;
      for (int column = 0; column < kTileColumns; ++column) {
        pass.push_back(
            {static_cast<int16_t>(column), static_cast<int16_t>(r[f]), static_cast<int16_t>(p[f])});
      }
    }
    for (int& counter : p) ++counter;
    for (size_t f = 0; f < p.size(); ++f) {
      if (p[f] > kDissolveMaskCount && next_row <= kTileRows - 1) {
        p[f] = 1;
        r[f] = next_row++;
      }
    }
  }
  return passes;
}

void BandDissolve(platform::Machine& machine) {
  for (const std::vector<TileDraw>& pass : BandDissolvePasses()) {
    for (const TileDraw& draw : pass) CopyMaskedTile(machine, draw.column, draw.row, draw.mask);
  }
}

}  // namespace vortelle::transitions
