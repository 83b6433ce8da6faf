/*
 * Checks the planar video adapter's register behaviour: write modes with rotation, logic function,
 * bit mask, map mask and set/reset; read modes and latches; port word writes; the pixel-to-bit
 * layout; and the mode 10h reset. The bulk calls ReadThenWrite and WriteRepeated are run on one
 * adapter and the single Read and Write calls they replace on a second, identically filled one.
 * Memory, counters and every sync-point callback must then match. A random run of register writes
 * checks that the values derived from the registers always equal a full recomputation.
 */
#include "platform/video_adapter.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

namespace vortelle {
namespace {

using platform::GraphicsRegister;
using platform::SequencerRegister;
using platform::VideoAdapter;
using Planes = std::array<uint8_t, 4>;

// The read that loads the latches and the write under test go to different bytes, so a result
// that came from the written byte's old contents rather than from the latches shows.
constexpr uint32_t kSource = 0x8123;
constexpr uint32_t kTarget = 0x0456;
// Each plane latches a different pattern, so a result taken from the wrong plane shows.
constexpr Planes kLatched = {0x0F, 0x33, 0x55, 0xF0};
// Every plane holds the same byte, unlike any latched byte, so a plane the write left alone is
// recognisable.
constexpr Planes kOld = {0xAA, 0xAA, 0xAA, 0xAA};

// One write under test: the registers to program, the byte written, and the four plane bytes
// expected at kTarget. The defaults for mode, bit mask and map mask are the values the reset test
// expects after ResetForMode10h.
struct WriteCase {
  std::string name;
  uint8_t mode = 0;
  // In the cases, 08h selects AND, 10h OR and 18h XOR with the latches, and 04h rotates the byte
  // by 4 (96h becomes 69h).
  uint8_t rotate = 0;  // data rotate / function select
  uint8_t bit_mask = 0xFF;
  uint8_t map_mask = 0x0F;
  uint8_t set_reset = 0;
  uint8_t enable_set_reset = 0;
  uint8_t value = 0;
  Planes want;
};

// Lets test output name a case instead of dumping its bytes.
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class AdapterWriteTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(AdapterWriteTest, WritesWhatTheRegistersSelect) {
  const WriteCase& c = GetParam();
  VideoAdapter video;
  for (int plane = 0; plane < 4; ++plane) {
    video.Poke(plane, kSource, kLatched[plane]);
    video.Poke(plane, kTarget, kOld[plane]);
  }
  video.WriteGraphics(GraphicsRegister::Mode, c.mode);
  video.WriteGraphics(GraphicsRegister::DataRotate, c.rotate);
  video.WriteGraphics(GraphicsRegister::BitMask, c.bit_mask);
  video.WriteGraphics(GraphicsRegister::SetReset, c.set_reset);
  video.WriteGraphics(GraphicsRegister::EnableSetReset, c.enable_set_reset);
  video.WriteSequencer(SequencerRegister::MapMask, c.map_mask);
  // The read loads the latches from kSource; the write then combines them with the value according
  // to the registers.
  video.Read(kSource);
  video.Write(kTarget, c.value);
  Planes got;
  for (int plane = 0; plane < 4; ++plane) got[plane] = video.Peek(plane, kTarget);
  EXPECT_EQ(got, c.want);
  // The source bytes must be unchanged, so the read left memory as it was.
  for (int plane = 0; plane < 4; ++plane) EXPECT_EQ(video.Peek(plane, kSource), kLatched[plane]);
}

// For example, in Mode0BitMask the mask F0h keeps the written 9 in the high nibble and takes the
// low nibble from each latch, so plane 1's 33h gives 93h. Mode0And gives 3Ch AND 0Fh = 0Ch in
// plane 0. Set/reset 06h, fully enabled, fills planes 1 and 2 and clears planes 0 and 3. In mode 2
// the value 0Bh (1011b) fills planes 0, 1 and 3. The last argument names each instance after its
// case.
INSTANTIATE_TEST_SUITE_P(
    Registers, AdapterWriteTest,
    ::testing::Values(
        WriteCase{.name = "Mode0Replace", .value = 0x96, .want = {0x96, 0x96, 0x96, 0x96}},
        // Bits outside the bit mask come from the latches, not from the byte's old contents.
        WriteCase{.name = "Mode0BitMask",
                  .bit_mask = 0xF0,
                  .value = 0x96,
                  .want = {0x9F, 0x93, 0x95, 0x90}},
        WriteCase{
            .name = "Mode0And", .rotate = 0x08, .value = 0x3C, .want = {0x0C, 0x30, 0x14, 0x30}},
        WriteCase{
            .name = "Mode0Or", .rotate = 0x10, .value = 0x3C, .want = {0x3F, 0x3F, 0x7D, 0xFC}},
        WriteCase{
            .name = "Mode0Xor", .rotate = 0x18, .value = 0x3C, .want = {0x33, 0x0F, 0x69, 0xCC}},
        WriteCase{
            .name = "Mode0Rotate", .rotate = 0x04, .value = 0x96, .want = {0x69, 0x69, 0x69, 0x69}},
        // Planes the map mask leaves out keep their old contents.
        WriteCase{.name = "Mode0MapMask",
                  .map_mask = 0x05,
                  .value = 0x96,
                  .want = {0x96, 0xAA, 0x96, 0xAA}},
        WriteCase{.name = "Mode0MapMaskHighBitsReachNothing",
                  .map_mask = 0xF0,
                  .value = 0x96,
                  .want = {0xAA, 0xAA, 0xAA, 0xAA}},
        WriteCase{.name = "Mode0SetResetAllPlanes",
                  .set_reset = 0x06,
                  .enable_set_reset = 0x0F,
                  .value = 0x00,
                  .want = {0x00, 0xFF, 0xFF, 0x00}},
        WriteCase{.name = "Mode0SetResetSomePlanes",
                  .set_reset = 0x06,
                  .enable_set_reset = 0x03,
                  .value = 0x96,
                  .want = {0x00, 0xFF, 0x96, 0x96}},
        WriteCase{.name = "Mode0SetResetXorUnderBitMask",
                  .rotate = 0x18,
                  .bit_mask = 0x81,
                  .set_reset = 0x05,
                  .enable_set_reset = 0x0F,
                  .want = {0x8E, 0x33, 0xD4, 0xF0}},
        // Write mode 1 stores the latches; the bit mask, function and byte written have no say.
        WriteCase{.name = "Mode1CopiesLatches",
                  .mode = 0x01,
                  .rotate = 0x18,
                  .bit_mask = 0x0F,
                  .value = 0x5A,
                  .want = kLatched},
        WriteCase{.name = "Mode1MapMask",
                  .mode = 0x01,
                  .map_mask = 0x0A,
                  .want = {0xAA, 0x33, 0xAA, 0xF0}},
        WriteCase{
            .name = "Mode2Colour", .mode = 0x02, .value = 0x0B, .want = {0xFF, 0xFF, 0x00, 0xFF}},
        WriteCase{.name = "Mode2BitMaskIgnoresHighNibble",
                  .mode = 0x02,
                  .bit_mask = 0x3C,
                  .value = 0xF5,
                  .want = {0x3F, 0x03, 0x7D, 0xC0}},
        WriteCase{.name = "Mode2Or",
                  .mode = 0x02,
                  .rotate = 0x10,
                  .value = 0x01,
                  .want = {0xFF, 0x33, 0x55, 0xF0}}),
    [](const ::testing::TestParamInfo<WriteCase>& info) { return info.param.name; });

TEST(VideoAdapter, ReadLoadsAllLatchesAndReturnsTheSelectedPlane) {
  VideoAdapter video;
  for (int plane = 0; plane < 4; ++plane) video.Poke(plane, kSource, kLatched[plane]);
  for (uint8_t plane = 0; plane < 4; ++plane) {
    // Read map select picks which plane's byte Read returns, but each Read still loads all four
    // latches, as checked after the loop.
    video.WriteGraphics(GraphicsRegister::ReadMapSelect, plane);
    EXPECT_EQ(video.Read(kSource), kLatched[plane]);
  }
  for (int plane = 0; plane < 4; ++plane) EXPECT_EQ(video.Latch(plane), kLatched[plane]);
  // Inspection leaves the latches alone.
  video.Peek(0, kTarget);
  // PixelColour reads plane bits for a pixel but must not load the latches either.
  video.PixelColour(platform::kFrontPage, 0, 0);
  EXPECT_EQ(video.Latch(3), kLatched[3]);
}

TEST(VideoAdapter, ReadMode1ComparesColours) {
  VideoAdapter video;
  // Pixels left to right: colours 0, 5, 7, 5, 13, 0, 15, 5.
  const int colours[8] = {0, 5, 7, 5, 13, 0, 15, 5};
  // In read mode 1 (mode register 08h), Read returns one bit per pixel, with the leftmost pixel in
  // bit 7. A bit is set where the colour equals the compare colour: pixels 1, 3 and 7 are 5,
  // giving 01010001b.
  for (int x = 0; x < 8; ++x) video.SetPixelColour(platform::kFrontPage, x, 0, colours[x]);
  video.WriteGraphics(GraphicsRegister::Mode, 0x08);
  video.WriteGraphics(GraphicsRegister::ColourCompare, 5);
  EXPECT_EQ(video.Read(0), 0b01010001);
  video.WriteGraphics(GraphicsRegister::ColourDontCare, 0x07);  // plane 3 does not count
  // With plane 3 ignored, 13 (1101b) compares as 101b, which is 5, so pixel 4 now matches and sets
  // bit 3. 15 (1111b) compares as 111b and still differs.
  EXPECT_EQ(video.Read(0), 0b01011001);
}

TEST(VideoAdapter, WordWritesReachTheIndexedRegister) {
  VideoAdapter video;
  // OutWord takes the register index from the low byte and the value from the high byte. So 0105h
  // writes 01h to index 5, which is read back as Mode; index 8 is BitMask, and sequencer index 2
  // is MapMask.
  video.OutWord(platform::kGraphicsPort, 0x0105);   // mode := 1
  video.OutWord(platform::kGraphicsPort, 0xF008);   // bit mask := F0h
  video.OutWord(platform::kSequencerPort, 0x0302);  // map mask := 3
  EXPECT_EQ(video.Graphics(GraphicsRegister::Mode), 0x01);
  EXPECT_EQ(video.Graphics(GraphicsRegister::BitMask), 0xF0);
  EXPECT_EQ(video.MapMask(), 0x03);
}

TEST(VideoAdapter, PixelsMapToBitsOfThePlanes) {
  VideoAdapter video;
  video.SetPixelColour(platform::kBackPage, 9, 2, 0x0B);  // byte 2 x 80 + 1, bit 6
  // 640 pixels make 80 bytes a row, so pixel (9, 2) is byte 2 × 80 + 9 / 8 = 161. Its bit is 7 - 9
  // % 8 = 6, which is 40h. Colour 0Bh (1011b) sets that bit in planes 0, 1 and 3.
  uint32_t offset = platform::PageOffset(platform::kBackPage) + 161;
  EXPECT_EQ(video.Peek(0, offset), 0x40);
  EXPECT_EQ(video.Peek(1, offset), 0x40);
  EXPECT_EQ(video.Peek(2, offset), 0x00);
  EXPECT_EQ(video.Peek(3, offset), 0x40);
  EXPECT_EQ(video.PixelColour(platform::kBackPage, 9, 2), 0x0B);
  EXPECT_EQ(video.PixelColour(platform::kFrontPage, 9, 2), 0);
}

TEST(VideoAdapter, Mode10hResetClearsMemoryAndRestoresDefaults) {
  VideoAdapter video;
  video.Poke(2, 0x9000, 0x77);
  video.WriteGraphics(GraphicsRegister::BitMask, 0x01);
  video.WriteGraphics(GraphicsRegister::Mode, 0x02);
  video.WriteSequencer(SequencerRegister::MapMask, 0x01);
  // Every value set just before differs from the reset value checked after, so each check shows
  // the reset took effect.
  video.ResetForMode10h();
  EXPECT_EQ(video.Peek(2, 0x9000), 0);
  EXPECT_EQ(video.Graphics(GraphicsRegister::BitMask), 0xFF);
  EXPECT_EQ(video.Graphics(GraphicsRegister::Mode), 0);
  EXPECT_EQ(video.MapMask(), 0x0F);
}

// ReadThenWrite promises the same memory, latches, counters and sync points as its pairs of
// single calls; the reference adapter makes those calls.
struct SyncLog {
  VideoAdapter* video = nullptr;
  uint64_t every = 0;
  std::vector<std::pair<uint64_t, uint64_t>> seen;  // access count and a memory checksum
  // A sync-point callback. Each time it fires, it records the access count and a checksum of
  // memory and latches, then re-arms itself `every` accesses later. Two adapters therefore give
  // equal logs only if they fire at the same accesses with the same memory.
  static void OnSync(void* self) {
    auto* log = static_cast<SyncLog*>(self);
    const uint32_t* memory = log->video->Memory();
    uint64_t sum = log->video->Latches();
    for (uint32_t i = 0; i < platform::kPlaneBytes; ++i) sum = sum * 1000003u + memory[i];
    log->seen.push_back({log->video->Accesses(), sum});
    // Re-arming from inside the callback keeps sync points coming every `every` accesses for the
    // whole run.
    log->video->SetSyncPoint(log->video->Accesses() + log->every, &SyncLog::OnSync, log);
  }
};

TEST(VideoAdapter, ReadThenWriteEqualsItsSingleCalls) {
  struct Case {
    uint8_t mode, rotate, bit_mask, map_mask;
    uint32_t from, to, count;
    uint64_t sync_every;
  };
  // 28000 is 80 bytes a row times 350 rows, a full 640x350 page. A sync_every of 1u << 20 is far
  // beyond any case's accesses, so no callback fires. Small values such as 1, 33 and 625 make
  // callbacks fire inside the bulk call.
  const Case cases[] = {
      {1, 0x00, 0xFF, 0x0F, 0x8000, 0x0000, 28000, 1u << 20},  // the whole-page copy
      {1, 0x00, 0xFF, 0x0F, 0x8000, 0x0000, 28000, 625},       // with a charging sync point
      {1, 0x00, 0xFF, 0x0F, 0x8000, 0x0000, 300, 1},
      {1, 0x00, 0xFF, 0x05, 0x8000, 0x0000, 5000, 77},        // some planes
      {1, 0x00, 0xFF, 0x0F, 0x0100, 0x0103, 2000, 1u << 20},  // overlap, target ahead
      {1, 0x00, 0xFF, 0x0F, 0x0103, 0x0100, 2000, 1u << 20},  // overlap, target behind
      {1, 0x00, 0xFF, 0x0F, 0x0100, 0x0100, 2000, 33},        // in place
      {1, 0x00, 0xFF, 0x0F, 0x0000, 0x7F00, 512, 1u << 20},   // writes cross into the back page
      {1, 0x00, 0xFF, 0x0F, 0xFFF0, 0x7FF0, 64, 1u << 20},    // wraps round the plane
      {0, 0x18, 0x3C, 0x0F, 0x8000, 0x0000, 3000, 101},       // other modes take the pairs
      {2, 0x00, 0xFF, 0x0B, 0x8000, 0x0010, 3000, 1u << 20},
  };
  for (const Case& c : cases) {
    VideoAdapter bulk;
    VideoAdapter single;
    SyncLog bulk_log{&bulk, c.sync_every, {}};
    SyncLog single_log{&single, c.sync_every, {}};
    for (VideoAdapter* video : {&bulk, &single}) {
      // The same seed gives both adapters the same pseudo-random memory, so any difference comes
      // from the calls under test.
      uint32_t seed = 12345;
      for (uint32_t offset = 0; offset < platform::kPlaneBytes; ++offset) {
        for (int plane = 0; plane < 4; ++plane) {
          seed = seed * 1103515245u + 12345u;
          video->Poke(plane, offset, static_cast<uint8_t>(seed >> 16));
        }
      }
      video->WriteGraphics(GraphicsRegister::Mode, c.mode);
      video->WriteGraphics(GraphicsRegister::DataRotate, c.rotate);
      video->WriteGraphics(GraphicsRegister::BitMask, c.bit_mask);
      video->WriteSequencer(SequencerRegister::MapMask, c.map_mask);
    }
    // Both sync points are armed relative to the access count after setup, so the two logs count
    // from the same point.
    bulk.SetSyncPoint(bulk.Accesses() + c.sync_every, &SyncLog::OnSync, &bulk_log);
    single.SetSyncPoint(single.Accesses() + c.sync_every, &SyncLog::OnSync, &single_log);

    // The reference makes count pairs of Read(from + i) and then Write(to + i, 5Ah).
    bulk.ReadThenWrite(c.from, c.to, c.count, 0x5A);
    for (uint32_t i = 0; i < c.count; ++i) {
      single.Read(c.from + i);
      single.Write(c.to + i, 0x5A);
    }
    SCOPED_TRACE(::testing::Message() << "mode " << int{c.mode} << " from " << c.from << " to "
                                      << c.to << " sync every " << c.sync_every);
    // Memory, latches, access count, front-page write count and every sync-point record must all
    // match.
    EXPECT_TRUE(std::equal(bulk.Memory(), bulk.Memory() + platform::kPlaneBytes, single.Memory()));
    EXPECT_EQ(bulk.Latches(), single.Latches());
    EXPECT_EQ(bulk.Accesses(), single.Accesses());
    EXPECT_EQ(bulk.FrontPageWrites(), single.FrontPageWrites());
    EXPECT_EQ(bulk_log.seen, single_log.seen);
  }
}

// WriteRepeated promises the same memory, latches, counters and sync points as its single
// writes, whatever the registers say.
TEST(VideoAdapter, WriteRepeatedEqualsItsSingleWrites) {
  struct Case {
    uint8_t mode, rotate, bit_mask, map_mask, set_reset, enable_set_reset;
    uint32_t offset, count;
    uint64_t sync_every;
  };
  const Case cases[] = {
      {0, 0x00, 0xFF, 0x0F, 0x09, 0x0F, 0x0000, 28000, 1u << 20},  // a filled screen
      {0, 0x00, 0xFF, 0x0F, 0x09, 0x0F, 0x0000, 28000, 357},       // with a charging sync point
      {0, 0x00, 0xFF, 0x0F, 0x09, 0x0F, 0x0010, 300, 1},
      {0, 0x18, 0x3C, 0x05, 0x06, 0x03, 0x0100, 2000, 77},       // latches, function, some planes
      {2, 0x10, 0xF0, 0x0B, 0x00, 0x00, 0x7F00, 512, 1u << 20},  // crosses into the back page
      {1, 0x00, 0xFF, 0x0F, 0x00, 0x00, 0xFFF0, 64, 1u << 20},   // wraps round the plane
      {3, 0x02, 0x5A, 0x0F, 0x0C, 0x00, 0x1234, 999, 101},
  };
  for (const Case& c : cases) {
    VideoAdapter bulk;
    VideoAdapter single;
    SyncLog bulk_log{&bulk, c.sync_every, {}};
    SyncLog single_log{&single, c.sync_every, {}};
    for (VideoAdapter* video : {&bulk, &single}) {
      uint32_t seed = 777;
      for (uint32_t offset = 0; offset < platform::kPlaneBytes; ++offset) {
        for (int plane = 0; plane < 4; ++plane) {
          seed = seed * 1103515245u + 12345u;
          video->Poke(plane, offset, static_cast<uint8_t>(seed >> 16));
        }
      }
      video->Read(0x9ABC);  // latches that differ from plane to plane
      video->WriteGraphics(GraphicsRegister::Mode, c.mode);
      video->WriteGraphics(GraphicsRegister::DataRotate, c.rotate);
      video->WriteGraphics(GraphicsRegister::BitMask, c.bit_mask);
      video->WriteGraphics(GraphicsRegister::SetReset, c.set_reset);
      video->WriteGraphics(GraphicsRegister::EnableSetReset, c.enable_set_reset);
      video->WriteSequencer(SequencerRegister::MapMask, c.map_mask);
    }
    bulk.SetSyncPoint(bulk.Accesses() + c.sync_every, &SyncLog::OnSync, &bulk_log);
    single.SetSyncPoint(single.Accesses() + c.sync_every, &SyncLog::OnSync, &single_log);

    // The reference makes count single writes of A7h at successive offsets.
    bulk.WriteRepeated(c.offset, c.count, 0xA7);
    for (uint32_t i = 0; i < c.count; ++i) single.Write(c.offset + i, 0xA7);
    SCOPED_TRACE(::testing::Message()
                 << "mode " << int{c.mode} << " at " << c.offset << " sync every " << c.sync_every);
    EXPECT_TRUE(std::equal(bulk.Memory(), bulk.Memory() + platform::kPlaneBytes, single.Memory()));
    EXPECT_EQ(bulk.Latches(), single.Latches());
    EXPECT_EQ(bulk.Accesses(), single.Accesses());
    EXPECT_EQ(bulk.FrontPageWrites(), single.FrontPageWrites());
    EXPECT_EQ(bulk_log.seen, single_log.seen);
  }
}

// The adapter keeps what it derives from the registers up to date register by register; after
// any sequence of register writes that must equal a computation from all the registers at once.
TEST(VideoAdapter, DerivedRegistersAlwaysEqualAFullRecomputation) {
  VideoAdapter video;
  uint32_t seed = 2024;
  // A 32-bit linear congruential step, taking bits 8 and up modulo n. The fixed seed makes a
  // failure repeat at the same step.
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  // Ports the show writes and one it never does; graphics indexes past the last register.
  const uint16_t ports[] = {platform::kGraphicsPort, platform::kSequencerPort, 0x3C0};
  for (int step = 0; step < 20000; ++step) {
    auto value = static_cast<uint8_t>(next(256));
    // Of the 40 outcomes, 1 resets, 3 write a sequencer register, 6 write a word to one of three
    // ports, and the other 30 write a graphics register.
    switch (next(40)) {
      case 0:
        video.ResetForMode10h();
        break;
      case 1:
      case 2:
      case 3:
        video.WriteSequencer(static_cast<SequencerRegister>(next(5)), value);
        break;
      case 4:
      case 5:
      case 6:
      case 7:
      case 8:
      case 9:
        // The value goes in the high byte and an index from 0 to 11 in the low byte, the form
        // OutWord splits.
        video.OutWord(ports[next(3)], static_cast<uint16_t>(value << 8 | next(12)));
        break;
      default:
        video.WriteGraphics(static_cast<GraphicsRegister>(next(platform::kGraphicsRegisterCount)),
                            value);
        break;
    }
    // Derive recomputes from every graphics register and the map mask at once, so a register write
    // that leaves Derived() stale fails at its step.
    ASSERT_EQ(video.Derived(), VideoAdapter::Derive(video.AllGraphics(), video.MapMask()))
        << "after step " << step;
  }
}

}  // namespace
}  // namespace vortelle
