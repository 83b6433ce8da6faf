#include "hosts/recorder/recorder.hpp"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "hosts/recorder/gif_image.hpp"
#include "hosts/recorder/gif_lzw.hpp"
#include "hosts/recorder/gif_sink.hpp"
#include "hosts/recorder/record_format.hpp"
#include "hosts/recorder/recording_output.hpp"
#include "hosts/recorder/screen_picture.hpp"
#include "hosts/recorder/video_picture.hpp"
#include "platform/palette.hpp"
#include "support/temp_directory.hpp"
#include "support/test_machine.hpp"

namespace vortelle {
namespace {

using hosts::PixelRect;
using hosts::ScreenPicture;
using platform::kFrontPage;
using platform::kScreenHeight;
using platform::kScreenWidth;

void ExpectRect(const PixelRect& rect, int x, int y, int w, int h) {
  EXPECT_EQ(rect.x, x);
  EXPECT_EQ(rect.y, y);
  EXPECT_EQ(rect.w, w);
  EXPECT_EQ(rect.h, h);
}

TEST(ScreenPicture, ChangedRectangleIsTightToThePixel) {
  testing::TestMachine test;
  platform::VideoAdapter& video = test.machine.video();
  ScreenPicture picture;
  ExpectRect(picture.Capture(test.machine), 0, 0, kScreenWidth, kScreenHeight);
  EXPECT_TRUE(picture.Capture(test.machine).empty());

  // Pixels inside display-memory bytes, not at their edges.
  video.SetPixelColour(kFrontPage, 13, 40, 9);
  video.SetPixelColour(kFrontPage, 202, 41, 14);
  video.SetPixelColour(kFrontPage, 100, 77, 1);
  ExpectRect(picture.Capture(test.machine), 13, 40, 202 - 13 + 1, 77 - 40 + 1);
  EXPECT_EQ(picture.Row(40)[13], 9);
  EXPECT_EQ(picture.Row(41)[202], 14);
  EXPECT_EQ(picture.Row(41)[201], 0);

  // Writing the colour a pixel already has, or drawing on the back page, changes nothing.
  video.SetPixelColour(kFrontPage, 13, 40, 9);
  video.SetPixelColour(platform::kBackPage, 300, 300, 4);
  EXPECT_TRUE(picture.Capture(test.machine).empty());
}

TEST(ScreenPicture, TextScreenIsDrawnInTheRomCharacters) {
  testing::TestMachine test;
  ScreenPicture picture;
  picture.Capture(test.machine);
  test.machine.SetBiosVideoMode(platform::BiosVideoMode::Text80x25);
  platform::Console& console = test.machine.console();
  console.Locate(2, 3);
  console.Write("Hi");
  PixelRect changed = picture.Capture(test.machine);
  // Row 2, columns 3 and 4: 8 x 14 cells from (16, 14).
  EXPECT_GE(changed.x, 16);
  EXPECT_LE(changed.x + changed.w, 32);
  EXPECT_GE(changed.y, 14);
  EXPECT_LE(changed.y + changed.h, 28);
  EXPECT_GT(changed.w * changed.h, 20);
  // Light grey on black, the text mode's start colours.
  for (int y = changed.y; y < changed.y + changed.h; ++y) {
    for (int x = changed.x; x < changed.x + changed.w; ++x) {
      EXPECT_TRUE(picture.Row(y)[x] == 0 || picture.Row(y)[x] == 7) << x << "," << y;
    }
  }
}

// Frames as a sink receives them.
struct SeenFrame {
  uint64_t start_us = 0;
  PixelRect changed;
  int colour_at_origin = 0;
};

class FrameLog : public hosts::FrameSink {
 public:
  void Frame(const ScreenPicture& picture, const PixelRect& changed, uint64_t start_us) override {
    frames.push_back({start_us, changed, picture.Row(0)[0]});
  }
  void Finish(uint64_t end_us) override { this->end_us = end_us; }
  void Abandon() override {}
  uint64_t BytesWritten() const override { return 0; }

  std::vector<SeenFrame> frames;
  uint64_t end_us = 0;
};

// The clock at `us`, the recorder told, as a host does after every move of the clock.
void At(testing::TestMachine& test, hosts::Recorder& recorder, uint64_t us) {
  test.machine.clock().AdvanceTo(us);
  recorder.CatchUp(test.machine);
}

TEST(Recorder, FixedRateFramesShowThePictureAtTheirTime) {
  testing::TestMachine test;
  FrameLog log;
  hosts::RecorderOptions options;
  options.fps = 50;  // a frame every 20 ms
  hosts::Recorder recorder(log, options);
  At(test, recorder, 0);
  At(test, recorder, 15'000);  // no frame due
  test.machine.video().SetPixelColour(kFrontPage, 0, 0, 3);
  At(test, recorder, 45'000);   // frames at 20 and 40 ms show the new colour
  At(test, recorder, 130'000);  // a jump: 60 to 120 ms, all the same picture
  test.machine.video().SetPixelColour(kFrontPage, 0, 0, 5);
  recorder.Finish(test.machine);  // the still: 140 ms to 1.13 s

  ASSERT_EQ(log.frames.size(), 57u);
  for (size_t k = 0; k < log.frames.size(); ++k) {
    const SeenFrame& frame = log.frames[k];
    EXPECT_EQ(frame.start_us, k * 20'000) << k;
    int colour = k == 0 ? 0 : k <= 6 ? 3 : 5;
    EXPECT_EQ(frame.colour_at_origin, colour) << k;
    // Only the first frame of a new picture carries a change.
    EXPECT_EQ(frame.changed.empty(), k != 0 && k != 1 && k != 7) << k;
  }
  EXPECT_EQ(log.end_us, 57 * 20'000u);
}

TEST(Recorder, ChangesCloserThanTheShortestFrameGoIntoOne) {
  testing::TestMachine test;
  FrameLog log;
  hosts::RecorderOptions options;
  options.clock = hosts::RecorderOptions::Clock::OnChange;
  options.min_interval_us = 20'000;
  hosts::Recorder recorder(log, options);
  platform::VideoAdapter& video = test.machine.video();
  At(test, recorder, 0);
  video.SetPixelColour(kFrontPage, 0, 0, 1);
  At(test, recorder, 5'000);  // too soon after the first frame
  video.SetPixelColour(kFrontPage, 0, 0, 2);
  At(test, recorder, 12'000);   // still too soon
  At(test, recorder, 25'000);   // the picture of 12 ms is on show from 20 ms
  At(test, recorder, 300'000);  // nothing changed: the frame goes on
  video.SetPixelColour(kFrontPage, 0, 0, 4);
  At(test, recorder, 300'000);                // drawn at 300 ms
  At(test, recorder, 900'000);                // a wait jumped the clock
  video.SetPixelColour(kFrontPage, 0, 0, 4);  // the same colour again: no new frame
  At(test, recorder, 950'000);
  recorder.Finish(test.machine);

  ASSERT_EQ(log.frames.size(), 3u);
  EXPECT_EQ(log.frames[0].start_us, 0u);
  EXPECT_EQ(log.frames[1].start_us, 20'000u);
  EXPECT_EQ(log.frames[1].colour_at_origin, 2);
  EXPECT_EQ(log.frames[2].start_us, 300'000u);
  EXPECT_EQ(log.frames[2].colour_at_origin, 4);
  ExpectRect(log.frames[2].changed, 0, 0, 1, 1);
  EXPECT_EQ(log.end_us, 1'950'000u);  // the show's end and a one-second still
}

// A GIF as giflib's decoder reads it back, each frame drawn over the ones before it.
struct DecodedGif {
  int width = 0, height = 0;
  bool loops = false;
  std::vector<GifImageDesc> images;
  std::vector<int> delays_cs;
  std::vector<int> transparent;               // each frame's transparent colour, or -1
  std::vector<std::vector<uint8_t>> screens;  // the whole picture after each frame
};

DecodedGif DecodeGif(const std::filesystem::path& file) {
  DecodedGif decoded;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(file.c_str(), &error);
  if (gif == nullptr) {
    ADD_FAILURE() << "cannot open " << file;
    return decoded;
  }
  if (DGifSlurp(gif) != GIF_OK) ADD_FAILURE() << "cannot decode: " << GifErrorString(gif->Error);
  decoded.width = gif->SWidth;
  decoded.height = gif->SHeight;
  std::vector<uint8_t> screen(static_cast<size_t>(gif->SWidth) * gif->SHeight, 0xFF);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    const GifImageDesc& at = image.ImageDesc;
    decoded.images.push_back(at);
    GraphicsControlBlock control{};
    DGifSavedExtensionToGCB(gif, i, &control);
    decoded.delays_cs.push_back(control.DelayTime);
    decoded.transparent.push_back(control.TransparentColor);
    EXPECT_EQ(control.DisposalMode, DISPOSE_DO_NOT);
    for (int y = 0; y < at.Height; ++y) {
      for (int x = 0; x < at.Width; ++x) {
        uint8_t pixel = image.RasterBits[y * at.Width + x];
        if (pixel != control.TransparentColor) {
          screen[static_cast<size_t>(at.Top + y) * gif->SWidth + at.Left + x] = pixel;
        }
      }
    }
    decoded.screens.push_back(screen);
    for (int e = 0; e < image.ExtensionBlockCount; ++e) {
      const ExtensionBlock& block = image.ExtensionBlocks[e];
      if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
          std::string(reinterpret_cast<const char*>(block.Bytes), 11) == "NETSCAPE2.0") {
        decoded.loops = true;
      }
    }
  }
  DGifCloseFile(gif, &error);
  return decoded;
}

// Pictures that exercise the compressor: noise runs out of codes again and again, one colour
// makes long strings, stripes something in between; stripes that turn into noise fill the table
// with long strings that stop matching, so a full table is cleared part of the way.
enum class Fill { Noise, OneColour, Stripes, StripesThenNoise };

TEST(GifSink, DecodersReadBackEveryPixelAndDelay) {
  for (Fill fill : {Fill::Noise, Fill::OneColour, Fill::Stripes, Fill::StripesThenNoise}) {
    SCOPED_TRACE(static_cast<int>(fill));
    testing::TempDirectory dir;
    testing::TestMachine test;
    platform::VideoAdapter& video = test.machine.video();
    std::mt19937 random(7);
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        const bool noise = fill == Fill::Noise || (fill == Fill::StripesThenNoise && y >= 200);
        int colour = noise                     ? static_cast<int>(random() % 16)
                     : fill == Fill::OneColour ? 9
                                               : (x / 3 + y / 5) % 16;
        video.SetPixelColour(kFrontPage, x, y, colour);
      }
    }
    std::filesystem::path file = dir.path() / "out.gif";
    hosts::GifSink sink(std::move(*hosts::RecordingOutput::File(file)), {});
    ScreenPicture picture;
    sink.Frame(picture, picture.Capture(test.machine), 0);
    std::vector<uint8_t> before(picture.Colours(),
                                picture.Colours() + kScreenWidth * kScreenHeight);
    for (int x = 100; x < 140; ++x) video.SetPixelColour(kFrontPage, x, 200, 15);
    sink.Frame(picture, picture.Capture(test.machine), 123'456);  // 12.3 cs
    // Longer than the 655.35 s one frame can hold.
    sink.Frame(picture, {0, 0, 1, 1}, 234'567);
    sink.Finish(700'234'567);

    DecodedGif gif = DecodeGif(file);
    EXPECT_EQ(gif.width, kScreenWidth);
    EXPECT_EQ(gif.height, kScreenHeight);
    EXPECT_FALSE(gif.loops);
    ASSERT_GE(gif.images.size(), 4u);
    EXPECT_EQ(gif.screens[0], before);  // the first frame covers the whole screen
    std::vector<uint8_t> after(picture.Colours(), picture.Colours() + kScreenWidth * kScreenHeight);
    EXPECT_EQ(gif.screens.back(), after);
    // Only the changed pixels: where the noise or the stripes were already white, the edge
    // of the rectangle moves in.
    EXPECT_GE(gif.images[1].Left, 100);
    EXPECT_LE(gif.images[1].Left + gif.images[1].Width, 140);
    EXPECT_EQ(gif.images[1].Top, 200);
    EXPECT_EQ(gif.images[1].Height, 1);
    // Each frame's start is rounded on its own: 0, 12, 23, 70023 cs.
    EXPECT_EQ(gif.delays_cs[0], 12);
    EXPECT_EQ(gif.delays_cs[1], 11);
    int total = 0;
    for (int delay : gif.delays_cs) {
      EXPECT_GE(delay, 2);
      EXPECT_LE(delay, 65535);
      total += delay;
    }
    EXPECT_EQ(total, 70023);
  }
}

TEST(GifSink, SameFileHoweverManyThreadsCompress) {
  testing::TempDirectory dir;
  std::vector<std::string> files;
  for (unsigned threads : {1u, 3u}) {
    testing::TestMachine test;
    std::mt19937 random(11);
    std::filesystem::path file = dir.path() / ("out" + std::to_string(threads) + ".gif");
    hosts::GifOptions options;
    options.threads = threads;
    hosts::GifSink sink(std::move(*hosts::RecordingOutput::File(file)), options);
    ScreenPicture picture;
    // Frames of every size, more than the workers can hold at once.
    for (int frame = 0; frame < 40; ++frame) {
      for (int i = 0; i < frame * 500; ++i) {
        test.machine.video().SetPixelColour(kFrontPage, static_cast<int>(random() % kScreenWidth),
                                            static_cast<int>(random() % kScreenHeight),
                                            static_cast<int>(random() % 16));
      }
      sink.Frame(picture, picture.Capture(test.machine), frame * 30'000ull);
    }
    sink.Finish(2'000'000);
    std::ifstream in(file, std::ios::binary);
    files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  EXPECT_GT(files[0].size(), 10'000u);
  EXPECT_EQ(files[0], files[1]);
}

TEST(VideoPicture, PixelsStayCrispWithOneBlendedSampleAtMostAtAnEdge) {
  testing::TestMachine test;
  platform::VideoAdapter& video = test.machine.video();
  // Blue on the left, yellow on the right, one white row across the middle.
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      video.SetPixelColour(kFrontPage, x, y, y == 175 ? 15 : x < 301 ? 1 : 14);
    }
  }
  ScreenPicture picture;
  picture.Capture(test.machine);

  for (bool four_by_three : {false, true}) {
    SCOPED_TRACE(four_by_three ? "4:3" : "square");
    hosts::VideoSize size = hosts::VideoSizeFor(four_by_three);
    hosts::VideoPicture frame(size);
    frame.Draw(picture);
    const std::vector<uint8_t>& bytes = frame.bytes();
    ASSERT_EQ(bytes.size(), static_cast<size_t>(size.width) * size.height * 3 / 2);
    EXPECT_GE(size.width, 2 * kScreenWidth);
    EXPECT_GE(size.height, 2 * kScreenHeight);

    // Luma along a row through the blue and yellow halves: the two colours' values, and
    // between them no more than one sample of neither.
    const uint8_t* row = bytes.data() + static_cast<size_t>(size.width) * (size.height / 4);
    uint8_t blue = row[0], yellow = row[size.width - 1];
    EXPECT_NEAR(blue, 16 + 219 * (0.0722 * 0xAA / 255.0), 1);
    int between = 0;
    for (int x = 0; x < size.width; ++x) {
      if (row[x] != blue && row[x] != yellow) ++between;
      EXPECT_EQ(row[x] == blue, x < size.width * 301 / 640) << x;
    }
    EXPECT_LE(between, 1);
    if (!four_by_three) {
      EXPECT_EQ(between, 0);
    }

    // Down a column on the blue side, across the white row: at most one blended sample above and
    // one below it.
    int white_or_blend = 0;
    for (int y = 0; y < size.height; ++y) {
      if (bytes[static_cast<size_t>(y) * size.width + 10] != blue) ++white_or_blend;
    }
    int white_rows = size.height / kScreenHeight;
    EXPECT_GE(white_or_blend, white_rows);
    EXPECT_LE(white_or_blend, white_rows + 2);
  }
}

// Redrawing only what changed gives the bytes a whole new drawing gives, for changes anywhere:
// in a corner, along an edge, one pixel, the whole screen.
TEST(VideoPicture, RedrawingWhatChangedEqualsDrawingItAll) {
  testing::TestMachine test;
  platform::VideoAdapter& video = test.machine.video();
  std::mt19937 random(9);
  auto paint = [&](const PixelRect& rect) {
    for (int y = rect.y; y < rect.y + rect.h; ++y) {
      for (int x = rect.x; x < rect.x + rect.w; ++x) {
        video.SetPixelColour(kFrontPage, x, y, static_cast<int>(random() % 16));
      }
    }
  };
  paint({0, 0, kScreenWidth, kScreenHeight});
  for (bool four_by_three : {false, true}) {
    SCOPED_TRACE(four_by_three ? "4:3" : "square");
    ScreenPicture picture;
    picture.Capture(test.machine);
    hosts::VideoPicture redrawn(hosts::VideoSizeFor(four_by_three));
    redrawn.Draw(picture);
    for (const PixelRect& rect : std::vector<PixelRect>{{0, 0, 7, 5},
                                                        {633, 345, 7, 5},
                                                        {100, 0, 1, kScreenHeight},
                                                        {0, 200, kScreenWidth, 3},
                                                        {321, 173, 1, 1},
                                                        {17, 33, 250, 111},
                                                        {0, 0, kScreenWidth, kScreenHeight}}) {
      paint(rect);
      PixelRect changed = picture.Capture(test.machine);
      redrawn.Draw(picture, changed);
      hosts::VideoPicture whole(hosts::VideoSizeFor(four_by_three));
      whole.Draw(picture);
      EXPECT_EQ(redrawn.bytes(), whole.bytes()) << rect.x << "," << rect.y;
    }
  }
}

TEST(FramePattern, TakesOneNumberAndNothingElseForAConversion) {
  struct Case {
    const char* pattern;
    bool valid;
    const char* frame_42;
  };
  for (const Case& c : std::vector<Case>{
           {"frames/%05d.png", true, "frames/00042.png"},
           {"f%d.png", true, "f42.png"},
           {"%4d.png", true, "  42.png"},
           {"100%%/%03d.png", true, "100%/042.png"},
           {"frames/x.png", false, ""},
           {"%d-%d.png", false, ""},
           {"%s.png", false, ""},
           {"%n%d.png", false, ""},
           {"%05.png", false, ""},
           {"end%", false, ""},
       }) {
    platform::Result<hosts::FramePattern> pattern = hosts::FramePattern::Parse(c.pattern);
    ASSERT_EQ(pattern.ok(), c.valid) << c.pattern;
    if (pattern) {
      EXPECT_EQ(pattern->Name(42), c.frame_42);
    } else {
      EXPECT_NE(pattern.error().message.find(c.pattern), std::string::npos);
    }
  }
}

// The coder weighs three ways of coding the pixels a frame leaves unchanged; each must decode to
// the picture. Scattered changes over a picture are coded with a transparent colour; a frame
// that leaves one colour everywhere is coded without.
TEST(GifSink, EveryWayOfCodingUnchangedPixelsDecodesToThePicture) {
  testing::TempDirectory dir;
  testing::TestMachine test;
  platform::VideoAdapter& video = test.machine.video();
  std::mt19937 random(5);
  // Black with a picture of stripes in the middle third.
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      video.SetPixelColour(kFrontPage, x, y, x / 213 == 1 ? (x / 4 + y / 3) % 15 + 1 : 0);
    }
  }
  std::filesystem::path file = dir.path() / "out.gif";
  hosts::GifSink sink(std::move(*hosts::RecordingOutput::File(file)), {});
  ScreenPicture picture;
  std::vector<std::vector<uint8_t>> pictures;
  auto frame = [&](uint64_t at_us) {
    sink.Frame(picture, picture.Capture(test.machine), at_us);
    pictures.emplace_back(picture.Colours(), picture.Colours() + kScreenWidth * kScreenHeight);
  };
  frame(0);
  // Scattered pixels of the stripes change colour.
  for (int i = 0; i < 3000; ++i) {
    video.SetPixelColour(kFrontPage, 213 + static_cast<int>(random() % 213),
                         static_cast<int>(random() % kScreenHeight), 14);
  }
  frame(100'000);
  // Half of all pixels, most of them black already, turn black.
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = y % 2; x < kScreenWidth; x += 2) video.SetPixelColour(kFrontPage, x, y, 0);
  }
  frame(200'000);
  // Boxes of one colour over a plain area of the same colour and over the stripes.
  for (int y = 100; y < 160; ++y) {
    for (int x = 40; x < 600; ++x) video.SetPixelColour(kFrontPage, x, y, x < 300 ? 0 : 7);
  }
  frame(300'000);
  // Grey with dots of cyan, then the dots turn grey too.
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      video.SetPixelColour(kFrontPage, x, y, (x + y * kScreenWidth) % 37 == 0 ? 3 : 7);
    }
  }
  frame(400'000);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) video.SetPixelColour(kFrontPage, x, y, 7);
  }
  frame(500'000);
  sink.Finish(600'000);

  DecodedGif gif = DecodeGif(file);
  ASSERT_EQ(gif.screens.size(), pictures.size());
  for (size_t i = 0; i < pictures.size(); ++i) EXPECT_EQ(gif.screens[i], pictures[i]) << i;
  EXPECT_GE(gif.transparent[1], 0);
  EXPECT_EQ(gif.transparent[5], -1);
}

// Between two changed pixels, unchanged pixels of one colour keep it and several colours become
// the transparent colour (6 here; 9 marks a changed pixel).
TEST(GifImageCoder, StretchesOfOneColourKeepIt) {
  struct Case {
    std::vector<uint8_t> pixels;
    std::vector<bool> changed;
    std::vector<uint8_t> want;
  };
  const std::vector<Case> cases = {
      {{1, 1, 1, 9, 2, 3, 9}, {0, 0, 0, 1, 0, 0, 1}, {1, 1, 1, 9, 6, 6, 9}},
      {{2, 3, 9, 4, 4, 9, 5}, {0, 0, 1, 0, 0, 1, 0}, {6, 6, 9, 4, 4, 9, 5}},
      {{9, 9, 9}, {1, 1, 1}, {9, 9, 9}},
      {{1, 2, 1, 2, 1, 2, 1, 2, 1, 2},
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       {6, 6, 6, 6, 6, 6, 6, 6, 6, 6}},
      {{6, 6, 6, 9, 6, 7}, {0, 0, 0, 1, 0, 0}, {6, 6, 6, 9, 6, 6}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> unchanged(c.pixels.size());
    for (size_t i = 0; i < c.pixels.size(); ++i) unchanged[i] = c.changed[i] ? c.pixels[i] : 6;
    std::vector<uint8_t> out;
    hosts::KeepOneColourStretches(c.pixels, unchanged, 6, &out);
    EXPECT_EQ(out, c.want);
  }
}

// Given a limit, or a pace to keep up with, the encoder gives up once the data would be larger,
// and otherwise writes what it writes without one.
TEST(GifLzwEncoder, StopsAtTheLimitItIsGiven) {
  std::mt19937 random(3);
  std::vector<uint8_t> pixels(50'000);
  for (uint8_t& pixel : pixels) pixel = static_cast<uint8_t>(random() % 16);
  hosts::GifLzwEncoder encoder;
  std::vector<uint8_t> unlimited;
  ASSERT_TRUE(encoder.Encode(pixels.data(), pixels.size(), &unlimited));
  std::vector<uint8_t> blocks;
  EXPECT_FALSE(encoder.Encode(pixels.data(), pixels.size(), &blocks, unlimited.size() - 1));
  EXPECT_FALSE(encoder.Encode(pixels.data(), pixels.size(), &blocks, unlimited.size() / 2));
  ASSERT_TRUE(encoder.Encode(pixels.data(), pixels.size(), &blocks, unlimited.size()));
  EXPECT_EQ(blocks, unlimited);

  // A pace recorded from stripes: the same stripes keep up with it, noise falls behind at once.
  std::vector<uint8_t> stripes(pixels.size());
  for (size_t i = 0; i < stripes.size(); ++i) stripes[i] = static_cast<uint8_t>(i / 50 % 3);
  hosts::GifLzwEncoder::Pace pace;
  std::vector<uint8_t> stripes_blocks;
  ASSERT_TRUE(encoder.Encode(stripes.data(), stripes.size(), &stripes_blocks, SIZE_MAX, &pace));
  EXPECT_FALSE(pace.bytes.empty());
  pace.record = false;
  EXPECT_FALSE(encoder.Encode(pixels.data(), pixels.size(), &blocks, SIZE_MAX, &pace));
  ASSERT_TRUE(encoder.Encode(stripes.data(), stripes.size(), &blocks, SIZE_MAX, &pace));
  EXPECT_EQ(blocks, stripes_blocks);
}

}  // namespace
}  // namespace vortelle
