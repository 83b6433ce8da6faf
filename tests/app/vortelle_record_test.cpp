// The recordings of the vortelle program, checked with decoders from elsewhere: ImageMagick for
// GIF and PNG, ffprobe and ffmpeg for video.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/clock.hpp"
#include "support/shell.hpp"
#include "support/temp_directory.hpp"

namespace vortelle {
namespace {

namespace fs = std::filesystem;

const fs::path kBinary = fs::path(VORTELLE_BINARY_DIR) / "src/vortelle";
const fs::path kDemo = fs::path(VORTELLE_SOURCE_DIR) / "examples/demo";
constexpr size_t kRgbFrame = 640 * 350 * 3;

using Result = testing::ShellResult;
using testing::Quoted;

// Runs a shell command line and returns what it wrote to standard output.
Result Shell(const std::string& command) { return testing::RunShell(command); }

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The first tick whose start is at or after `us`: a picture shown at `us` is the one a screenshot
// at this tick takes, when drawing costs no emulated time.
uint32_t TickOfMoment(uint64_t us) {
  uint32_t tick = platform::Clock::TicksAt(us);
  return platform::Clock::MicrosecondsAtTick(tick) == us ? tick : tick + 1;
}

double Psnr(const std::string& a, const std::string& b) {
  if (a.size() != b.size() || a.empty()) return 0;
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    double d = static_cast<uint8_t>(a[i]) - static_cast<uint8_t>(b[i]);
    sum += d * d;
  }
  double mse = sum / static_cast<double>(a.size());
  return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// A short show with a picture: the splash screen, a tick-paced reveal (FADE 2, ticks 90 to 98
// with free drawing) and a one-second wait; it ends at tick 117.
class Recording : public ::testing::Test {
 protected:
  static constexpr uint32_t kEndTick = 117;

  void SetUp() override {
    ASSERT_TRUE(fs::exists(kBinary)) << "no vortelle binary in this build";
    for (const char* program : {"ffmpeg", "ffprobe", "convert", "identify"}) {
      ASSERT_EQ(Shell(std::string("command -v ") + program + " >/dev/null").exit_code, 0)
          << program << " is missing: scripts/setup installs it";
    }
    fs::copy_file(kDemo / "SUNSET.PCX", dir.path() / "SUNSET.PCX");
    fs::copy_file(kDemo / "HELV12.GFN", dir.path() / "HELV12.GFN");
    dir.Write("SHOW.SPT", "LOAD SUNSET.PCX 1\r\nSEND 1\r\nFADE  2\r\nDELAY 1\r\n");
  }

  // Runs vortelle in the show's directory with free drawing, so the picture changes only at
  // tick boundaries; standard error comes with standard output. The script goes first, where no
  // option that takes many values can take it.
  Result Vortelle(const std::string& arguments, const std::string& script = "SHOW.SPT") {
    return Shell("cd " + Quoted(dir.path()) + " && " + Quoted(kBinary) + " " + script +
                 " --speed max " + arguments + " 2>&1");
  }
  std::string Path(const std::string& name) { return Quoted(dir.path() / name); }
  // The picture of a PNG as 24-bit RGB.
  std::string Rgb(const std::string& name, const std::string& options = "") {
    return Shell("convert " + Path(name) + " " + options + " rgb:-").output;
  }
  std::vector<std::string> Files() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  testing::TempDirectory dir;
};

TEST_F(Recording, GifShowsWhatScreenshotsShowForAsLongAsTheShowLasts) {
  // Square pixels: the screenshot itself. 4:3: the screenshot with its rows repeated to 480, as
  // ImageMagick's nearest-pixel -sample makes it.
  struct Aspect {
    const char* name;
    int height;
    const char* scaling;
  };
  for (const Aspect& aspect :
       {Aspect{"square", 350, ""}, Aspect{"4:3", 480, "-sample '640x480!'"}}) {
    SCOPED_TRACE(aspect.name);
    Result run = Vortelle(std::string("--record out.gif --aspect ") + aspect.name +
                          " --screenshot-at 94=s94.png --screenshot-at 110=s110.png");
    ASSERT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(run.output, "");  // no progress line when standard error is not a terminal

    std::istringstream delays(Shell("identify -format '%T %W %H\\n' " + Path("out.gif")).output);
    std::vector<uint64_t> starts_cs = {0};
    int delay = 0, width = 0, height = 0;
    while (delays >> delay >> width >> height) {
      EXPECT_GE(delay, 2);
      EXPECT_EQ(width, 640);
      EXPECT_EQ(height, aspect.height);
      starts_cs.push_back(starts_cs.back() + static_cast<uint64_t>(delay));
    }
    ASSERT_GT(starts_cs.size(), 10u);
    // The show's length and a one-second still, to the hundredth.
    uint64_t length_us = platform::Clock::MicrosecondsAtTick(kEndTick) + 1'000'000;
    EXPECT_NEAR(static_cast<double>(starts_cs.back()), static_cast<double>(length_us) / 1e4, 1.0);

    const size_t frame_bytes = 640u * static_cast<size_t>(aspect.height) * 3;
    std::string frames = Shell("convert " + Path("out.gif") + " -coalesce rgb:-").output;
    ASSERT_EQ(frames.size(), (starts_cs.size() - 1) * frame_bytes);
    // The middle of the tick before each screenshot: mid-reveal, and in the wait.
    for (uint32_t tick : {94u, 110u}) {
      uint64_t moment_cs = (platform::Clock::MicrosecondsAtTick(tick - 1) +
                            platform::Clock::MicrosecondsAtTick(tick)) /
                           2 / 10'000;
      size_t frame = static_cast<size_t>(
          std::upper_bound(starts_cs.begin(), starts_cs.end(), moment_cs) - starts_cs.begin() - 1);
      EXPECT_EQ(frames.substr(frame * frame_bytes, frame_bytes),
                Rgb("s" + std::to_string(tick) + ".png", aspect.scaling))
          << "tick " << tick;
    }
    EXPECT_EQ(ReadBytes(dir.path() / "out.gif").find("NETSCAPE2.0"), std::string::npos);
  }
}

TEST_F(Recording, OnlyAShowRecordedThroughLoopLoops) {
  dir.Write("LOOPS.SPT", "DELAY 1\r\nLOOP\r\n");
  Result looping = Vortelle("--record loops.gif --passes 2", "LOOPS.SPT");
  ASSERT_EQ(looping.exit_code, 0) << looping.output;
  Result once = Vortelle("--record once.gif --passes 2");
  ASSERT_EQ(once.exit_code, 0) << once.output;
  EXPECT_NE(ReadBytes(dir.path() / "loops.gif").find("NETSCAPE2.0"), std::string::npos);
  EXPECT_EQ(ReadBytes(dir.path() / "once.gif").find("NETSCAPE2.0"), std::string::npos);
}

TEST_F(Recording, PngFramesAreTheScreenshotsOfTheirMoments) {
  fs::create_directory(dir.path() / "frames");
  // Frame 51 is at 5.1 s, mid-reveal; frame 60 at 6.0 s, in the wait.
  uint32_t mid_reveal = TickOfMoment(5'100'000), waiting = TickOfMoment(6'000'000);
  Result run =
      Vortelle("--record 'frames/%03d.png' --fps 10 --screenshot-at " + std::to_string(mid_reveal) +
               "=a.png --screenshot-at " + std::to_string(waiting) + "=b.png");
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(ReadBytes(dir.path() / "frames/051.png"), ReadBytes(dir.path() / "a.png"));
  EXPECT_EQ(ReadBytes(dir.path() / "frames/060.png"), ReadBytes(dir.path() / "b.png"));
  EXPECT_NE(ReadBytes(dir.path() / "frames/051.png"), ReadBytes(dir.path() / "frames/060.png"));
  // Numbered from 0, until the show's end and a second after it.
  size_t frames = static_cast<size_t>(
      std::distance(fs::directory_iterator(dir.path() / "frames"), fs::directory_iterator()));
  uint64_t length_us = platform::Clock::MicrosecondsAtTick(kEndTick) + 1'000'000;
  EXPECT_EQ(frames, length_us / 100'000 + 1);
  EXPECT_TRUE(fs::exists(dir.path() / "frames/000.png"));
}

TEST_F(Recording, VideoIsH264WithItsIndexFirstAndTheScreenshotsPictures) {
  uint32_t waiting = TickOfMoment(6'000'000);
  Result run = Vortelle("--record out.mp4 --aspect square --fps 10 --screenshot-at " +
                        std::to_string(waiting) + "=b.png");
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(Shell("ffprobe -v error -count_frames -show_entries "
                  "stream=codec_name,width,height,pix_fmt,nb_read_frames -of csv=p=0 " +
                  Path("out.mp4"))
                .output,
            "h264,1280,700,yuv420p,75\n");
  std::string mp4 = ReadBytes(dir.path() / "out.mp4");
  EXPECT_LT(mp4.find("moov"), mp4.find("mdat"));

  std::string decoded = Shell("ffmpeg -v error -i " + Path("out.mp4") +
                              " -vf 'select=eq(n\\,60)' -frames:v 1 -f rawvideo -pix_fmt rgb24 -")
                            .output;
  EXPECT_GT(Psnr(decoded, Rgb("b.png", "-scale 200%")), 40.0);

  // WebM, 4:3, and Y4M to standard output, as they come.
  run = Vortelle("--record out.webm --fps 5 --max-ticks 30");
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(Shell("ffprobe -v error -count_frames -show_entries "
                  "stream=codec_name,width,height,nb_read_frames -of csv=p=0 " +
                  Path("out.webm"))
                .output,
            "vp9,1440,1080,14\n");
  Result y4m = Shell("cd " + Quoted(dir.path()) + " && " + Quoted(kBinary) +
                     " --speed max --record - --format y4m --aspect square --fps 10 SHOW.SPT | "
                     "ffprobe -v error -count_frames -show_entries "
                     "stream=width,height,pix_fmt,nb_read_frames -of csv=p=0 -");
  EXPECT_EQ(y4m.output, "1280,700,yuv420p,75\n");
}

// The frames of a video in the order they show: when each starts, and whether it is a keyframe.
struct VideoFrame {
  double start_s = 0;
  bool key = false;
};
std::vector<VideoFrame> VideoFrames(const Result& probed) {
  std::vector<VideoFrame> frames;
  std::istringstream lines(probed.output);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.size() < 3) continue;  // a frame's side data ends its line early
    VideoFrame frame;
    frame.key = line.starts_with("1,");
    frame.start_s = std::stod(line.substr(2));
    frames.push_back(frame);
  }
  return frames;
}

// A reveal and a 25-second wait: a frame for each change, at the time the GIF of the same show
// gives it, a repeat at each keyframe time (every 10 s) where nothing changed and one just before
// the end, so that the video lasts as long as the show and its closing still. Each frame shows
// what a screenshot at its time shows.
TEST_F(Recording, VideoHasAFrameAtEachChangeAndAKeyframeEveryTenSeconds) {
  dir.Write("LONG.SPT", "LOAD SUNSET.PCX 1\r\nSEND 1\r\nFADE  2\r\nDELAY 25\r\n");
  const std::vector<uint32_t> ticks = {20, 91, 93, 95, 97, 99, 150, 500};
  std::string screenshots;
  for (uint32_t tick : ticks) {
    screenshots +=
        " --screenshot-at " + std::to_string(tick) + "=s" + std::to_string(tick) + ".png";
  }
  Result run = Vortelle("--record out.mp4 --aspect square" + screenshots, "LONG.SPT");
  ASSERT_EQ(run.exit_code, 0) << run.output;
  run = Vortelle("--record out.gif --aspect square", "LONG.SPT");
  ASSERT_EQ(run.exit_code, 0) << run.output;

  std::vector<double> changes_s = {0};
  std::istringstream delays(Shell("identify -format '%T\\n' " + Path("out.gif")).output);
  for (int delay = 0; delays >> delay;) changes_s.push_back(changes_s.back() + delay / 100.0);
  const double end_s = changes_s.back();
  changes_s.pop_back();
  ASSERT_GT(end_s, 30.0);

  std::vector<VideoFrame> frames = VideoFrames(Shell(
      "ffprobe -v error -show_entries frame=key_frame,pts_time -of csv=p=0 " + Path("out.mp4")));
  ASSERT_EQ(frames.size(), changes_s.size() + 4);  // keyframe repeats at 10, 20 and 30 s; the end
  size_t change = 0;
  double last_key_s = 0;
  for (const VideoFrame& frame : frames) {
    SCOPED_TRACE(frame.start_s);
    const bool repeat = change >= changes_s.size() || frame.start_s < changes_s[change] - 0.01;
    if (!repeat) {
      EXPECT_NEAR(frame.start_s, changes_s[change++], 0.01);
    }
    if (frame.key) last_key_s = frame.start_s;
    EXPECT_LE(frame.start_s - last_key_s, 10.0);
  }
  EXPECT_EQ(change, changes_s.size());
  EXPECT_TRUE(frames[0].key);
  EXPECT_NEAR(std::stod(Shell("ffprobe -v error -show_entries format=duration -of csv=p=0 " +
                              Path("out.mp4"))
                            .output),
              end_s, 0.01);

  // Decoded in order, one picture per frame; the one on show in the middle of the tick before
  // each screenshot, against the screenshot at twice its size.
  const size_t frame_bytes = 1280u * 700 * 3;
  std::string pictures = Shell("ffmpeg -v error -i " + Path("out.mp4") +
                               " -fps_mode passthrough -f rawvideo -pix_fmt rgb24 -")
                             .output;
  ASSERT_EQ(pictures.size(), frames.size() * frame_bytes);
  for (uint32_t tick : ticks) {
    double moment_s = static_cast<double>(platform::Clock::MicrosecondsAtTick(tick - 1) +
                                          platform::Clock::MicrosecondsAtTick(tick)) /
                      2e6;
    size_t shown = 0;
    while (shown + 1 < frames.size() && frames[shown + 1].start_s <= moment_s) ++shown;
    EXPECT_GT(Psnr(pictures.substr(shown * frame_bytes, frame_bytes),
                   Rgb("s" + std::to_string(tick) + ".png", "-scale 200%")),
              40.0)
        << "tick " << tick;
  }
}

// At 4:3 a picture pixel is 2.25 x 3.09 samples, and a colour sample of a 4:2:0 frame that
// straddles two pixels blends their colours. With --chroma 444 each sample keeps its own: every
// frame of the video, MP4 and WebM, is above 40 dB in RGB against the frame it was made from (the
// Y4M of the same show), where 4:2:0 frames fall below it before any encoding.
TEST_F(Recording, FullColourResolutionKeepsEveryPixelsColourAtFourByThree) {
  // The lowest PSNR of any frame of `video` against the same frame of `reference`, both turned
  // into RGB with the colours they were made in.
  const auto lowest_psnr = [&](const std::string& video, const std::string& reference) {
    const std::string to_rgb =
        "scale=in_color_matrix=bt709:in_range=tv:flags=accurate_rnd+full_chroma_int,format=rgb24";
    Result stats =
        Shell("ffmpeg -v error -i " + Path(video) + " -i " + Path(reference) + " -lavfi '[0]" +
              to_rgb + "[a];[1]" + to_rgb + "[b];[a][b]psnr=stats_file=-' -f null -");
    std::istringstream lines(stats.output);
    double lowest = 1000;
    int frames = 0;
    for (std::string line; std::getline(lines, line); ++frames) {
      const size_t at = line.find("psnr_avg:");
      if (at == std::string::npos) return 0.0;
      lowest = std::min(lowest, std::stod(line.substr(at + 9)));
    }
    return frames == 0 ? 0.0 : lowest;
  };
  const std::string steady = " --fps 10 --max-ticks 110";
  ASSERT_EQ(Vortelle("--record exact.y4m --chroma 444" + steady).exit_code, 0);
  ASSERT_EQ(Vortelle("--record half.y4m" + steady).exit_code, 0);
  EXPECT_LT(lowest_psnr("half.y4m", "exact.y4m"), 35.0);
  for (const char* video : {"full.mp4", "full.webm"}) {
    SCOPED_TRACE(video);
    Result run = Vortelle(std::string("--record ") + video + " --chroma 444" + steady);
    ASSERT_EQ(run.exit_code, 0) << run.output;
    EXPECT_GT(lowest_psnr(video, "exact.y4m"), 40.0);
  }
}

// Each video option shows in the stream; --quality trades size for fidelity; the options go only
// with the recordings they change.
TEST_F(Recording, VideoOptionsShowInTheStream) {
  struct Case {
    const char* arguments;
    const char* stream;
  };
  for (const Case& c :
       {Case{"--record o.mp4 --height 720", "h264,960,720,yuv420p\n"},
        Case{"--record o.mp4 --height 2160", "h264,2880,2160,yuv420p\n"},
        Case{"--record o.mp4 --aspect square --height 1080", "h264,1920,1050,yuv420p\n"},
        Case{"--record o.webm --aspect square --height 2160", "vp9,3840,2100,yuv420p\n"},
        Case{"--record o.mp4 --codec av1", "av1,1440,1080,yuv420p\n"},
        Case{"--record o.y4m --height 720", "rawvideo,960,720,yuv420p\n"},
        Case{"--record o.mp4 --chroma 444", "h264,1440,1080,yuv444p\n"},
        Case{"--record o.webm --chroma 444 --height 720", "vp9,960,720,yuv444p\n"},
        Case{"--record o.y4m --chroma 444", "rawvideo,1440,1080,yuv444p\n"}}) {
    SCOPED_TRACE(c.arguments);
    Result run = Vortelle(std::string(c.arguments) + " --max-ticks 20");
    ASSERT_EQ(run.exit_code, 0) << run.output;
    std::string file = std::string(c.arguments).substr(9, 6);
    EXPECT_EQ(Shell("ffprobe -v error -show_entries stream=codec_name,width,height,pix_fmt -of "
                    "csv=p=0 " +
                    Path(file.substr(0, file.find(' '))))
                  .output,
              c.stream);
  }

  std::vector<uint64_t> sizes;
  for (const char* quality : {"high", "medium", "small"}) {
    Result run = Vortelle(std::string("--record ") + quality + ".mp4 --quality " + quality);
    ASSERT_EQ(run.exit_code, 0) << run.output;
    sizes.push_back(fs::file_size(dir.path() / (std::string(quality) + ".mp4")));
  }
  EXPECT_GT(sizes[0], sizes[1]);
  EXPECT_GT(sizes[1], sizes[2]);

  for (const char* arguments :
       {"--record o.gif --quality high", "--record o.y4m --codec av1",
        "--record o.png --height 720", "--record o.mp4 --height 480",
        "--record o.mp4 --quality best", "--record o.webm --codec vp8", "--quality small",
        "--record o.gif --chroma 444", "--record o.mp4 --chroma 422",
        "--record o.mp4 --chroma 444 --codec av1"}) {
    Result run = Vortelle(arguments);
    EXPECT_EQ(run.exit_code, 2) << arguments << "\n" << run.output;
    EXPECT_TRUE(run.output.starts_with("vortelle: ")) << run.output;
  }
}

TEST_F(Recording, TextScreensAreRecordedAsTheyLook) {
  // The Hercules message never leaves the text mode the program started in.
  Result run = Vortelle("--record herc.gif --aspect square --adapter hercules --pause-ticks 20");
  ASSERT_EQ(run.exit_code, 1) << run.output;
  std::string frames = Shell("convert " + Path("herc.gif") + " -coalesce rgb:-").output;
  ASSERT_GE(frames.size(), kRgbFrame);
  std::string last = frames.substr(frames.size() - kRgbFrame);
  // Two lines of 8 x 14 characters at the top, nothing below them.
  size_t lit_in_text = 0, lit_below = 0;
  for (size_t i = 0; i < last.size(); ++i) {
    if (last[i] == 0) continue;
    (i / 3 / 640 < 28 ? lit_in_text : lit_below)++;
  }
  EXPECT_GT(lit_in_text, 500u);
  EXPECT_EQ(lit_below, 0u);
}

TEST_F(Recording, WrongOutputsAreUsageErrorsThatWriteNothing) {
  fs::create_directory(dir.path() / "frames");
  std::vector<std::string> before = Files();
  for (std::string arguments :
       {"--record show.avi", "--record frames/x.png", "--record -", "--record - --format mp4",
        "--record /nonexistent/out.gif", "--record 'none/%d.png'", "--record frames",
        "--format gif", "--record out.gif --fps 0", "--record out.gif --format tiff"}) {
    Result result = Vortelle(arguments);
    EXPECT_EQ(result.exit_code, 2) << arguments << "\n" << result.output;
    EXPECT_TRUE(result.output.starts_with("vortelle: ")) << result.output;
    EXPECT_NE(result.output.find("--help"), std::string::npos) << result.output;
  }
  EXPECT_NE(Vortelle("--record show.avi").output.find("gif, mp4"), std::string::npos);
  EXPECT_EQ(Files(), before);
}

TEST_F(Recording, AnEncoderThatFailsLeavesNoFile) {
  std::vector<std::string> before = Files();
  Result missing = Shell("cd " + Quoted(dir.path()) + " && PATH=/nonexistent " + Quoted(kBinary) +
                         " --record out.mp4 SHOW.SPT 2>&1");
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_NE(missing.output.find("the ffmpeg package"), std::string::npos) << missing.output;
  EXPECT_EQ(Files(), before);

  // An encoder that takes a little of the stream and gives up.
  fs::create_directory(dir.path() / "bin");
  dir.Write("bin/ffmpeg",
            "#!/bin/sh\nhead -c 100000 >/dev/null\necho 'encoder broke' >&2\nexit 3\n");
  fs::permissions(dir.path() / "bin/ffmpeg", fs::perms::owner_all);
  before = Files();
  Result broken = Shell("cd " + Quoted(dir.path()) + " && PATH=\"$PWD/bin:$PATH\" " +
                        Quoted(kBinary) + " --speed max --record out.mp4 SHOW.SPT 2>&1");
  EXPECT_EQ(broken.exit_code, 1);
  EXPECT_NE(broken.output.find("encoder broke"), std::string::npos) << broken.output;
  EXPECT_NE(broken.output.find("ffmpeg failed with exit code 3; nothing was written"),
            std::string::npos)
      << broken.output;
  EXPECT_EQ(Files(), before);
}

TEST_F(Recording, ProgressLineOnlyOnATerminal) {
  auto on_terminal = [&](const std::string& arguments) {
    // script(1) gives the program a terminal and copies what it wrote there.
    std::string command = "cd " + Quoted(dir.path()) + " && " + Quoted(kBinary) + " --speed max " +
                          arguments + " SHOW.SPT";
    return Shell("script -qec " + Quoted(command) + " /dev/null").output;
  };
  std::string shown = on_terminal("--record out.gif");
  EXPECT_NE(shown.find("\rrecording "), std::string::npos) << shown;
  EXPECT_NE(shown.find("\rout.gif: "), std::string::npos) << shown;
  EXPECT_NE(shown.find(" long, recorded in "), std::string::npos) << shown;
  EXPECT_EQ(on_terminal("--record out.gif --quiet"), "");
}

}  // namespace
}  // namespace vortelle
