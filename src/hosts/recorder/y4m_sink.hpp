#pragma once

#include <cstdint>
#include <memory>

#include "hosts/recorder/frame_sink.hpp"
#include "hosts/recorder/recording_output.hpp"
#include "hosts/recorder/video_picture.hpp"

namespace vortelle::hosts {

// A YUV4MPEG2 stream: the frames exactly as they go to the video encoder (scaled, 4:2:0 or 4:4:4,
// BT.709 video range), at a constant frame rate, for any encoder a user brings.
class Y4mSink : public FrameSink {
 public:
  Y4mSink(std::unique_ptr<RecordingOutput> out, VideoSize size, Chroma chroma, uint32_t fps);

  void Frame(const ScreenPicture& picture, const PixelRect& changed, uint64_t start_us) override;
  void Finish(uint64_t end_us) override;
  void Abandon() override { out_->Abandon(); }
  uint64_t BytesWritten() const override { return out_->bytes(); }

 private:
  std::unique_ptr<RecordingOutput> out_;
  VideoPicture video_;
  uint32_t fps_;
  bool started_ = false;
};

}  // namespace vortelle::hosts
