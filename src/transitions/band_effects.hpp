#pragma once

#include <cstdint>
#include <vector>

#include "platform/machine.hpp"
#include "platform/video_adapter.hpp"

namespace vortelle::transitions {

// Effects without tick pacing: each runs its copies one after the other, so its duration is the
// time the copies take.

// --- Latch copies between the pages -----------------------------------------------------------

// Copies width_bytes bytes of each of `rows` rows from the back page, starting at byte column
// src_column (counted from 1) of row src_row, to the front page at byte column dst_column
// (counted from 1) of row dst_row; all four planes at once through the latches. After every
// copied row source and destination advance skip_rows + 1 rows. Relies on the map mask enabling
// all four planes; leaves write mode 0.
void MoveBlockInterleaved(platform::VideoAdapter& video, int16_t src_column, int16_t src_row,
                          int16_t width_bytes, int16_t rows, int16_t dst_column, int16_t dst_row,
                          int16_t skip_rows);

// --- Slides --------------------------------------------------------------------------------------
// Byte columns x1..x2 (counted from 1) and rows y1..y2 of the back page move into place at byte
// column dx and row dy of the front page from an edge, in a series of block moves.

// One move of a slide: MoveBlockInterleaved's arguments.
struct BlockMove {
  int16_t src_column = 0, src_row = 0, width_bytes = 0, rows = 0, dst_column = 0, dst_row = 0;
  int16_t skip_rows = 0;
  friend bool operator==(const BlockMove&, const BlockMove&) = default;
};

enum class Slide { Interlaced, Up, Right, Left, Down };
std::vector<BlockMove> SlideMoves(Slide slide, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                                  int16_t dx, int16_t dy);
void RunMove(platform::VideoAdapter& video, const BlockMove& move);

// --- Tile dissolves ------------------------------------------------------------------------------
// The screen as 4 x 11 tiles of 160 x 32 pixels; tile row 10 reaches two rows below the screen.

inline constexpr int kTileColumns = 4;
inline constexpr int kTileRows = 11;

// In the tile, every pixel that mask `mask_number` (1 to 10) selects takes the colour of the
// back-page pixel at the same place; the others keep theirs. Works plane by plane, merging through
// the bit mask. Leaves write mode 0, set/reset enabled for all planes, the map mask on all
// planes, the bit mask at the last mask byte and read map select at plane 0.
void CopyMaskedTile(platform::Machine& machine, int16_t tile_column, int16_t tile_row,
                    int16_t mask_number);

// Every tile receives the ten masks, each starting from a random one, visited in a stepped order.
void TileDissolve(platform::Machine& machine);
// Bands of one tile row dissolve from top to bottom, four fronts at a time, staggered.
void BandDissolve(platform::Machine& machine);

struct TileDraw {
  int16_t column = 0, row = 0, mask = 0;
  friend bool operator==(const TileDraw&, const TileDraw&) = default;
};
// The tile dissolve's draws in order; draws one random number for each tile.
std::vector<TileDraw> TileDissolveDraws(platform::Machine& machine);
// The band dissolve's draws, pass by pass (a pass may draw nothing).
std::vector<std::vector<TileDraw>> BandDissolvePasses();

}  // namespace vortelle::transitions
