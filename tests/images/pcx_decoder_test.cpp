#include "images/pcx_decoder.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "images/pcx_fixture.hpp"
#include "support/test_machine.hpp"

namespace vortelle {
namespace {

using images::DecodePcx;
using platform::GraphicsRegister;
using platform::kBackPage;
using platform::kFrontPage;
using platform::kPageBytes;
using platform::VideoAdapter;
using Bytes = std::vector<uint8_t>;

constexpr uint8_t kFill = 0x5A;  // what the back page holds before a decode

// Fills both pages, all planes and all 32,768 bytes, so that any stray write shows.
void FillPages(VideoAdapter& video) {
  for (int plane = 0; plane < 4; ++plane) {
    for (uint32_t i = 0; i < kPageBytes; ++i) {
      video.Poke(plane, i, static_cast<uint8_t>(i * 7 + plane));
      video.Poke(plane, kPageBytes + i, kFill);
    }
  }
}

bool FrontPageIntact(const VideoAdapter& video) {
  for (int plane = 0; plane < 4; ++plane) {
    for (uint32_t i = 0; i < kPageBytes; ++i) {
      if (video.Peek(plane, i) != static_cast<uint8_t>(i * 7 + plane)) return false;
    }
  }
  return true;
}

uint8_t Back(const VideoAdapter& video, int plane, uint32_t offset) {
  return video.Peek(plane, kBackPage * kPageBytes + offset);
}

// The back page's bytes that differ from the fill, as (plane, offset) -> value.
std::map<std::pair<int, uint32_t>, uint8_t> Written(const VideoAdapter& video) {
  std::map<std::pair<int, uint32_t>, uint8_t> written;
  for (int plane = 0; plane < 4; ++plane) {
    for (uint32_t i = 0; i < kPageBytes; ++i) {
      if (Back(video, plane, i) != kFill) written[{plane, i}] = Back(video, plane, i);
    }
  }
  return written;
}

TEST(PcxDecoder, StandardPictureFillsTheBackPageAndLeavesTheFrontPage) {
  testing::TestMachine t;
  VideoAdapter& video = t.machine.video();
  FillPages(video);
  images::ColourPicture picture = testing::PatternPicture();
  // Registers in a state the decoder must not rely on.
  video.WriteGraphics(GraphicsRegister::Mode, 0x02);
  video.WriteGraphics(GraphicsRegister::BitMask, 0x0F);
  video.WriteGraphics(GraphicsRegister::EnableSetReset, 0x05);
  video.WriteGraphics(GraphicsRegister::DataRotate, 0x18);
  video.WriteSequencer(platform::SequencerRegister::MapMask, 0x03);

  images::SlotTable slots(t.machine);
  Bytes file = images::EncodePcx(picture).value();
  slots.slot(1).storage = t.machine.dos().Allocate(file.size());
  std::copy(file.begin(), file.end(), slots.slot(1).storage->bytes().begin());
  images::SendSlot(video, slots, 1);

  EXPECT_EQ(video.PageColours(kBackPage), picture.colours);
  EXPECT_TRUE(FrontPageIntact(video));
  // The rows below the picture keep what they held.
  EXPECT_EQ(Back(video, 2, 28'000), kFill);
  EXPECT_EQ(video.MapMask(), 0x0F);
  EXPECT_EQ(video.Graphics(GraphicsRegister::Mode), 0);
  EXPECT_EQ(video.Graphics(GraphicsRegister::BitMask), 0xFF);
  EXPECT_EQ(video.Graphics(GraphicsRegister::EnableSetReset), 0);
  EXPECT_EQ(video.Graphics(GraphicsRegister::DataRotate), 0);
  EXPECT_EQ(video.Graphics(GraphicsRegister::ColourDontCare), 0x0F);
}

// Decodes a raw file into a back page full of kFill and returns what changed.
std::map<std::pair<int, uint32_t>, uint8_t> DecodeRaw(const testing::RawHeader& header,
                                                      const Bytes& data) {
  testing::TestMachine t;
  FillPages(t.machine.video());
  DecodePcx(t.machine.video(), testing::RawPcx(header, data), kBackPage);
  EXPECT_TRUE(FrontPageIntact(t.machine.video()));
  EXPECT_EQ(t.machine.video().MapMask(), 0x0F);
  return Written(t.machine.video());
}

using Expected = std::map<std::pair<int, uint32_t>, uint8_t>;

TEST(PcxDecoder, ByteC0IsALiteralAndC1C0TheSameByte) {
  // One plane, two bytes a line, one row.
  testing::RawHeader h{.planes = 1, .bytes_per_line = 2};
  EXPECT_EQ(DecodeRaw(h, {0xC0, 0xC1, 0xC0}), (Expected{{{0, 0}, 0xC0}, {{0, 1}, 0xC0}}));
}

TEST(PcxDecoder, RunsCarryOnIntoTheNextPlaneAndRowAndStopAfterTheLastRow) {
  testing::RawHeader h{.y_max = 1, .planes = 2, .bytes_per_line = 4};
  // Two literals, then a run of five: two bytes end plane 0's line, three start plane 1's.
  // Then plane 1 ends, a run of six crosses into row 1 and a run of 63 overruns the last row.
  Expected want = {{{0, 0}, 1},  {{0, 1}, 2},  {{0, 2}, 9},  {{0, 3}, 9},
                   {{1, 0}, 9},  {{1, 1}, 9},  {{1, 2}, 9},  {{1, 3}, 3},
                   {{0, 80}, 4}, {{0, 81}, 4}, {{0, 82}, 4}, {{0, 83}, 4},
                   {{1, 80}, 4}, {{1, 81}, 4}, {{1, 82}, 7}, {{1, 83}, 7}};
  EXPECT_EQ(DecodeRaw(h, {1, 2, 0xC5, 9, 3, 0xC6, 4, 0xFF, 7, 0xFF, 8}), want);
}

TEST(PcxDecoder, HeaderFieldsPlaceRowsFromTheTopAndShiftByXminBytes) {
  // Xmin 3 and B 4, two rows, one plane: bytes 3 to 6 of page rows 0 and 1. Ymin only starts the
  // row counter: rows 10 and 11 land in page rows 0 and 1.
  testing::RawHeader h{.x_min = 3, .y_min = 10, .y_max = 11, .planes = 1, .bytes_per_line = 4};
  Expected want;
  for (uint32_t row = 0; row < 2; ++row) {
    for (uint32_t i = 0; i < 4; ++i)
      want[{0, row * 80 + 3 + i}] = static_cast<uint8_t>(row * 4 + i);
  }
  EXPECT_EQ(DecodeRaw(h, {0, 1, 2, 3, 4, 5, 6, 7}), want);

  // Ymax below Ymin: exactly one row.
  testing::RawHeader one{.y_min = 5, .y_max = 2, .planes = 1, .bytes_per_line = 1};
  EXPECT_EQ(DecodeRaw(one, {0xC4, 0x11}), (Expected{{{0, 0}, 0x11}}));
}

TEST(PcxDecoder, PlaneCountsBelowFourKeepPlanesAndAboveFourDropThem) {
  // Three planes: plane 3 keeps its bytes. Six planes: lines 4 and 5 of each row reach no plane.
  testing::RawHeader three{.y_max = 1, .planes = 3, .bytes_per_line = 1};
  EXPECT_EQ(
      DecodeRaw(three, {1, 2, 3, 4, 5, 6}),
      (Expected{{{0, 0}, 1}, {{1, 0}, 2}, {{2, 0}, 3}, {{0, 80}, 4}, {{1, 80}, 5}, {{2, 80}, 6}}));
  testing::RawHeader six{.y_max = 1, .planes = 6, .bytes_per_line = 1};
  EXPECT_EQ(DecodeRaw(six, {1, 2, 3, 4, 0x21, 0x22, 5, 6, 7, 8, 0x23, 0x24}),
            (Expected{{{0, 0}, 1},
                      {{1, 0}, 2},
                      {{2, 0}, 3},
                      {{3, 0}, 4},
                      {{0, 80}, 5},
                      {{1, 80}, 6},
                      {{2, 80}, 7},
                      {{3, 80}, 8}}));
}

TEST(PcxDecoder, SmallPictureCoversOnlyItsCorner) {
  testing::TestMachine t;
  VideoAdapter& video = t.machine.video();
  for (int y = 0; y < 350; ++y) {
    for (int x = 0; x < 640; ++x) video.SetPixelColour(kBackPage, x, y, 9);
  }
  images::ColourPicture small = testing::PatternPicture(320, 200);
  DecodePcx(video, images::EncodePcx(small).value(), kBackPage);
  for (int y = 0; y < 350; ++y) {
    for (int x = 0; x < 640; ++x) {
      int want = x < 320 && y < 200 ? small.colours[static_cast<size_t>(y * 320 + x)] : 9;
      ASSERT_EQ(video.PixelColour(kBackPage, x, y), want) << x << "," << y;
    }
  }
}

TEST(PcxDecoder, EncodingOtherThanOneDrawsNothing) {
  testing::TestMachine t;
  VideoAdapter& video = t.machine.video();
  FillPages(video);
  video.WriteSequencer(platform::SequencerRegister::MapMask, 0x03);
  video.WriteGraphics(GraphicsRegister::BitMask, 0x0F);
  Bytes file = testing::PatternPcx();
  file[2] = 0;
  DecodePcx(video, file, kBackPage);
  EXPECT_TRUE(Written(video).empty());
  EXPECT_EQ(video.MapMask(), 0x0F);
  EXPECT_EQ(video.Graphics(GraphicsRegister::BitMask), 0x0F);
}

TEST(PcxDecoder, CreatedClearedAndUnknownSlotsDrawNothing) {
  testing::TestMachine t;
  FillPages(t.machine.video());
  images::SlotTable slots(t.machine);
  images::ClearSlot(slots, 2);
  for (int16_t slot : {1, 2, 7, 0, 11}) images::SendSlot(t.machine.video(), slots, slot);
  EXPECT_TRUE(Written(t.machine.video()).empty());
  EXPECT_TRUE(FrontPageIntact(t.machine.video()));
}

// Headers that describe no sensible picture: each must end, read nothing past its data and write
// nothing outside the back page.
TEST(PcxDecoder, HostileHeadersStayInsideTheBackPage) {
  // 64 KiB of runs: about four million output bytes if nothing stopped them.
  Bytes flood;
  while (flood.size() < 65'000) {
    flood.push_back(0xFF);
    flood.push_back(static_cast<uint8_t>(flood.size()));
  }
  struct Case {
    const char* what;
    testing::RawHeader header;
    size_t last_written;  // the highest offset any plane may reach
  };
  const Case cases[] = {
      {"Ymax FFFFh", {.y_max = 0xFFFF}, kPageBytes - 1},
      {"Ymin FFFFh wraps the row counter", {.y_min = 0xFFFF, .y_max = 0xFFFF}, kPageBytes - 1},
      {"no planes", {.y_max = 349, .planes = 0}, 79},
      {"255 planes", {.y_max = 0xFFFF, .planes = 255}, kPageBytes - 1},
      {"no bytes per line", {.y_max = 10, .bytes_per_line = 0}, kPageBytes - 1},
      {"huge bytes per line", {.y_max = 2, .bytes_per_line = 0xFFFF}, kPageBytes - 1},
      {"Xmin past the page", {.x_min = 0x9000, .y_max = 349}, 0},
      {"Xmin at the page's end", {.x_min = 32'760, .y_max = 349}, kPageBytes - 1},
  };
  for (const Case& c : cases) {
    auto written = DecodeRaw(c.header, flood);
    for (const auto& [where, value] : written) {
      EXPECT_LE(where.second, c.last_written) << c.what;
    }
  }
  // Truncated files: a short header and data that stops in the middle of a run.
  for (size_t size : {0, 1, 3, 70, 128, 129}) {
    testing::TestMachine t;
    FillPages(t.machine.video());
    Bytes file = testing::RawPcx({.y_max = 349}, Bytes{0x11, 0xC9});
    file.resize(size);
    DecodePcx(t.machine.video(), file, kBackPage);
    EXPECT_TRUE(FrontPageIntact(t.machine.video())) << size;
    EXPECT_LE(Written(t.machine.video()).size(), 1u) << size;
  }
}

}  // namespace
}  // namespace vortelle
