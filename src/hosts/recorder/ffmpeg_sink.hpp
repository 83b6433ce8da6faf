#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "hosts/recorder/frame_sink.hpp"
#include "hosts/recorder/raw_matroska_sink.hpp"
#include "hosts/recorder/record_format.hpp"
#include "hosts/recorder/recording_output.hpp"
#include "hosts/recorder/video_picture.hpp"

namespace vortelle::hosts {

// A keyframe at least this often, so that a player can seek anywhere in a long still.
constexpr uint64_t kKeyframeEveryUs = 10'000'000;

struct VideoOptions {
  RecordFormat format = RecordFormat::Mp4;  // Mp4 or WebM
  VideoCodec codec = VideoCodec::Default;   // H.264 for MP4, VP9 for WebM; or AV1 in either
  VideoQuality quality = VideoQuality::Medium;
  VideoSize size;
  Chroma chroma = Chroma::Half;
  // The shortest frame: 1 / the most frames a second.
  uint64_t frame_us = 1'000'000 / 60;
  uint64_t keyframe_every_us = kKeyframeEveryUs;
};

// Video through the ffmpeg program: the frames go to it on a pipe, raw and each with its time, only
// when the picture changes (RawMatroskaSink), and it encodes them with those times: H.264 (4:2:0,
// in MP4 with the index at the front, which every browser plays; or 4:4:4, High 4:4:4 Predictive)
// or VP9 in WebM (profile 0, or 1 for 4:4:4). The program is started with an argument vector,
// never through a shell, and writes a temporary file beside the target that is renamed when it
// has finished well.
class FfmpegSink : public FrameSink {
 public:
  // `file` reserves the output's temporary name; null for standard output (WebM only). Fails
  // when the program cannot be started; when there is no ffmpeg program at all, the message says
  // which Debian package brings it.
  static platform::Result<std::unique_ptr<FfmpegSink>> Start(std::unique_ptr<RecordingOutput> file,
                                                             const VideoOptions& options);
  ~FfmpegSink() override;

  void Frame(const ScreenPicture& picture, const PixelRect& changed, uint64_t start_us) override;
  void Finish(uint64_t end_us) override;
  void Abandon() override;
  uint64_t BytesWritten() const override { return file_ ? file_->bytes() : 0; }

 private:
  FfmpegSink() = default;
  // Waits for the program; a message when it did not end well.
  std::string Wait();

  std::unique_ptr<RecordingOutput> file_;    // the temporary file ffmpeg writes; null for stdout
  std::unique_ptr<RawMatroskaSink> frames_;  // into the pipe
  std::string name_;
  pid_t child_ = -1;
};

}  // namespace vortelle::hosts
