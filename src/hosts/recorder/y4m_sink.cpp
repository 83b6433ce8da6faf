#include "hosts/recorder/y4m_sink.hpp"

#include <string>

namespace vortelle::hosts {

Y4mSink::Y4mSink(std::unique_ptr<RecordingOutput> out, VideoSize size, Chroma chroma, uint32_t fps)
    : out_(std::move(out)), video_(size, chroma), fps_(fps) {}

void Y4mSink::Frame(const ScreenPicture& picture, const PixelRect& changed, uint64_t start_us) {
  (void)start_us;
  if (!started_) {
    // C420jpeg: each colour sample sits in the middle of its four luma samples, which is where
    // the area average puts it.
    const char* colours =
        video_.chroma() == Chroma::Half ? " C420jpeg XYSCSS=420JPEG" : " C444 XYSCSS=444";
    std::string header = "YUV4MPEG2 W" + std::to_string(video_.size().width) + " H" +
                         std::to_string(video_.size().height) + " F" + std::to_string(fps_) +
                         ":1 Ip A1:1" + colours + " XCOLORRANGE=LIMITED\n";
    out_->Write(header.data(), header.size());
    started_ = true;
  }
  video_.Draw(picture, changed);
  static constexpr char kFrame[] = "FRAME\n";
  out_->Write(kFrame, sizeof kFrame - 1);
  out_->Write(video_.bytes().data(), video_.bytes().size());
}

void Y4mSink::Finish(uint64_t end_us) {
  (void)end_us;
  out_->Commit();
}

}  // namespace vortelle::hosts
