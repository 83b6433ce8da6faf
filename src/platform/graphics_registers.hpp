#pragma once

#include <cstdint>

#include "platform/video_adapter.hpp"

namespace vortelle::platform {

// Register helpers shared by the routines that program the adapter.

// Words for OutWord: the register index in the low byte, the value in the high byte, so
// GraphicsWord(GraphicsRegister::Mode, kWriteMode1) is the 0105h a routine writes to port 3CEh.
constexpr uint16_t GraphicsWord(GraphicsRegister index, uint8_t value) {
  return static_cast<uint16_t>(static_cast<uint16_t>(value) << 8 | static_cast<uint8_t>(index));
}
constexpr uint16_t SequencerWord(SequencerRegister index, uint8_t value) {
  return static_cast<uint16_t>(static_cast<uint16_t>(value) << 8 | static_cast<uint8_t>(index));
}

inline void SetMapMask(VideoAdapter& video, uint8_t planes) {
  video.WriteSequencer(SequencerRegister::MapMask, planes);
}

// The state every routine relies on between operations: map mask on all planes, no set/reset, no
// colour compare, replace without rotation, every bit from the processor, all planes compared,
// write mode 0. The order of the writes is the one the picture loading ends with; the decoder's
// own set-up writes the same registers in another order.
inline void ResetGraphicsController(VideoAdapter& video) {
  SetMapMask(video, kAllPlanes);
  video.WriteGraphics(GraphicsRegister::EnableSetReset, kNoPlanes);
  video.WriteGraphics(GraphicsRegister::ColourCompare, 0x00);
  video.WriteGraphics(GraphicsRegister::DataRotate, kFunctionReplace);
  video.WriteGraphics(GraphicsRegister::BitMask, kAllBits);
  video.WriteGraphics(GraphicsRegister::ColourDontCare, kAllPlanes);
  video.WriteGraphics(GraphicsRegister::Mode, kWriteMode0);
}

}  // namespace vortelle::platform
