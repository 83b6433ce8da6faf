#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "hosts/recorder/frame_sink.hpp"
#include "hosts/recorder/recording_output.hpp"
#include "hosts/recorder/video_picture.hpp"

namespace vortelle::hosts {

struct RawVideoTiming {
  // The shortest a frame lasts: the stream's nominal frame, and how long the last frame shows.
  uint64_t frame_us = 1'000'000 / 60;
  // A frame is written at every multiple of this since the start, repeating the picture where it
  // did not change then, so that the encoder can make every one of them a keyframe; 0 for none.
  uint64_t keyframe_every_us = 0;
};

// Raw video frames, each with the time it starts, in a Matroska stream: the frames exactly as they
// go to the video encoder (scaled, 4:2:0 with the colour samples centred between the luma samples
// or 4:4:4, BT.709 video range), only when the picture changes, with their times to the
// microsecond. A frame is a cluster of its own, so nothing waits for the next frame to be written.
//
// The stream lasts until the end given to Finish: the last picture is repeated one frame before
// it, and the encoder gives that repeat one frame's length.
class RawMatroskaSink : public FrameSink {
 public:
  RawMatroskaSink(std::unique_ptr<RecordingOutput> out, VideoSize size, Chroma chroma,
                  RawVideoTiming timing);

  void Frame(const ScreenPicture& picture, const PixelRect& changed, uint64_t start_us) override;
  void Finish(uint64_t end_us) override;
  void Abandon() override { out_->Abandon(); }
  uint64_t BytesWritten() const override { return out_->bytes(); }

  // Frames written so far, the repeats included.
  uint64_t frames() const { return frames_; }

 private:
  void WriteHeader();
  // The picture on show, repeated at the keyframe times before `until_us`.
  void WriteKeyframesBefore(uint64_t until_us);
  void WriteFrame(uint64_t start_us);

  std::unique_ptr<RecordingOutput> out_;
  VideoPicture video_;
  RawVideoTiming timing_;
  bool started_ = false;
  uint64_t last_us_ = 0;      // the start of the last frame written
  uint64_t next_key_us_ = 0;  // the next keyframe time
  uint64_t frames_ = 0;
  std::vector<uint8_t> bytes_;  // an element being put together
};

}  // namespace vortelle::hosts
