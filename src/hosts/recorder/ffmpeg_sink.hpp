#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "hosts/recorder/frame_sink.hpp"
#include "hosts/recorder/record_format.hpp"
#include "hosts/recorder/recording_output.hpp"
#include "hosts/recorder/video_picture.hpp"
#include "hosts/recorder/y4m_sink.hpp"

namespace vortelle::hosts {

struct VideoOptions {
  RecordFormat format = RecordFormat::Mp4;  // Mp4 or WebM
  VideoSize size;
  uint32_t fps = 60;
};

// Video through the ffmpeg program: the frames go to it as a Y4M stream on a pipe, and it encodes
// H.264 (4:2:0, in MP4 with the index at the front, which every browser plays) or VP9 in WebM.
// The program is started with an argument vector, never through a shell, and writes a temporary
// file beside the target that is renamed when it has finished well.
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

  std::unique_ptr<RecordingOutput> file_;  // the temporary file ffmpeg writes; null for stdout
  std::unique_ptr<Y4mSink> frames_;        // into the pipe
  std::string name_;
  pid_t child_ = -1;
};

}  // namespace vortelle::hosts
