// The timed raw frames that go to the video encoder, read back by ffprobe and ffmpeg; the
// progress line's estimate of the time left.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/recorder/progress_line.hpp"
#include "hosts/recorder/raw_matroska_sink.hpp"
#include "hosts/recorder/recording_output.hpp"
#include "hosts/recorder/screen_picture.hpp"
#include "hosts/recorder/video_picture.hpp"
#include "support/shell.hpp"
#include "support/temp_directory.hpp"
#include "support/test_machine.hpp"

namespace vortelle {
namespace {

using hosts::PixelRect;
using hosts::ScreenPicture;
using platform::kFrontPage;
using platform::kScreenHeight;
using platform::kScreenWidth;
using testing::Quoted;

void Paint(platform::VideoAdapter& video, const PixelRect& rect, int colour) {
  for (int y = rect.y; y < rect.y + rect.h; ++y) {
    for (int x = rect.x; x < rect.x + rect.w; ++x) video.SetPixelColour(kFrontPage, x, y, colour);
  }
}

// Frames at 0, 1.0 s and 12.5 s (that last one changes nothing), ending at 14 s, with a keyframe
// every 5 s: the picture is repeated at 5 s and 10 s, where nothing changed, and one frame before
// the end, so that the stream lasts until then. ffmpeg reads every frame back as it was made, in
// 4:2:0 and in 4:4:4.
TEST(RawMatroskaSink, FramesKeepTheirTimesAndPicturesWithKeyframeTimesAndTheEndFilledIn) {
  for (const auto& [chroma, pixel_format] :
       {std::pair{hosts::Chroma::Half, "yuv420p"}, std::pair{hosts::Chroma::Full, "yuv444p"}}) {
    SCOPED_TRACE(pixel_format);
    testing::TempDirectory dir;
    testing::TestMachine test;
    platform::VideoAdapter& video = test.machine.video();
    const hosts::VideoSize size{320, 176};  // small, and not the picture's shape: any size goes
    const std::filesystem::path file = dir.path() / "frames.mkv";
    hosts::RawMatroskaSink sink(std::move(*hosts::RecordingOutput::File(file)), size, chroma,
                                {.frame_us = 20'000, .keyframe_every_us = 5'000'000});
    ScreenPicture picture;
    hosts::VideoPicture expected(size, chroma);
    std::string pictures;
    auto frame = [&](uint64_t start_us, int repeats) {
      PixelRect changed = picture.Capture(test.machine);
      sink.Frame(picture, changed, start_us);
      expected.Draw(picture, changed);
      for (int i = 0; i <= repeats; ++i) {
        pictures.append(expected.bytes().begin(), expected.bytes().end());
      }
    };
    Paint(video, {0, 0, kScreenWidth, kScreenHeight}, 1);
    frame(0, 0);
    Paint(video, {100, 50, 200, 100}, 14);
    frame(1'000'000, 2);   // shows at 1 s, 5 s and 10 s
    frame(12'500'000, 1);  // and at 13.98 s
    sink.Finish(14'000'000);
    EXPECT_EQ(sink.frames(), 6u);

    testing::ShellResult times = testing::RunShell(
        "ffprobe -v error -show_entries packet=pts_time:stream=codec_name,width,height,pix_fmt "
        "-of csv=p=0 " +
        Quoted(file));
    EXPECT_EQ(times.output,
              "0.000000\n1.000000\n5.000000\n10.000000\n12.500000\n13.980000\n"
              "rawvideo,320,176," +
                  std::string(pixel_format) + "\n");
    testing::ShellResult decoded = testing::RunShell("ffmpeg -v error -i " + Quoted(file) +
                                                     " -fps_mode passthrough -f rawvideo -");
    EXPECT_EQ(decoded.output.size(), pictures.size());
    EXPECT_TRUE(decoded.output == pictures);
  }
}

// The time left goes by the frames' work when its total is known, at the pace since the first
// frame: a recording that did a tenth of its work in its first frame and another half in the 10 s
// after has 8 s left, however little of the show's length that was.
TEST(ProgressLine, TimeLeftGoesByTheWorkWhereItIsKnownFromTheFirstFrameOn) {
  using Clock = hosts::ProgressLine::Clock;
  Clock::time_point now{};
  auto clock = [&] { return now; };
  struct Case {
    uint64_t total_work, work, covered_us;
    const char* left;
  };
  for (const Case& c :
       {Case{1000, 600, 1'000'000, "0:08.0 left"}, Case{1000, 350, 95'000'000, "0:26.0 left"},
        Case{0, 0, 60'000'000, "0:08.0 left"}}) {
    std::ostringstream out;
    hosts::ProgressLine line(out, 100'000'000, c.total_work, clock);
    now += std::chrono::seconds(2);  // the encoder starting
    line.Update(10'000'000, 1, 100);
    now += std::chrono::seconds(10);
    line.Update(c.covered_us, 7, c.work);
    EXPECT_NE(out.str().find(c.left), std::string::npos) << out.str();
  }
}

}  // namespace
}  // namespace vortelle
