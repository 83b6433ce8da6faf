#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "hosts/recorder/screen_picture.hpp"

namespace vortelle::hosts {

// A recording that cannot go on: a file that cannot be written, an encoder that failed. The
// message names the file and the reason.
class RecordingFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where the frames of a recording go: a GIF, an encoder, a Y4M stream, numbered PNG files. The
// recorder decides when a frame is due; a sink only stores what it is given.
class FrameSink {
 public:
  virtual ~FrameSink() = default;

  // The picture that shows from `start_us` of emulated time on, until the next frame or the end.
  // `changed` is the part that differs from the previous frame's picture (empty for a repeat;
  // the whole screen for the first frame). Throws RecordingFailed.
  virtual void Frame(const ScreenPicture& picture, const PixelRect& changed, uint64_t start_us) = 0;

  // The recording ends at `end_us`: the last frame lasts until then. Completes the output under
  // its name. Throws RecordingFailed.
  virtual void Finish(uint64_t end_us) = 0;

  // The recording is abandoned: whatever was written so far is removed.
  virtual void Abandon() = 0;

  // Bytes written so far (for the progress line and the closing report).
  virtual uint64_t BytesWritten() const = 0;
};

}  // namespace vortelle::hosts
