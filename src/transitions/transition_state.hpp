#pragma once

#include <cstdint>

namespace vortelle::transitions {

// What the wipe engines keep between runs: one pacing deadline (a BIOS tick count) per engine
// variant and the dissolve position. Created with the show, afresh after LOOP; the tick clock
// keeps running across a restart, so a fresh deadline of 0 is always already past.
struct TransitionState {
  int32_t box_in_reveal = 0, box_in_fill = 0;
  int32_t box_out_reveal = 0, box_out_fill = 0;
  int32_t blocks_reveal = 0, blocks_fill = 0;
  int32_t diagonal_reveal = 0, diagonal_fill = 0;
  int32_t rows_reveal = 0, rows_fill = 0;
  int32_t dissolve_reveal = 0;
  // The last cell the dissolve showed; a whole run brings it back to where it started.
  uint16_t dissolve_position = 0;
};

}  // namespace vortelle::transitions
