/*
 * Checks how LoadSlot reads files into a table of numbered picture slots on a headless test
 * machine whose free memory is counted. SlotFixture gives each test a fresh temporary directory as
 * the machine's current directory, writes files there with Put, and turns a thrown LoadFailure
 * into its message through Load. The tests cover the starting slots, block sizes and padding,
 * which slot numbers raise errors, memory given back on replace and clear, and name lookup.
 */
#include "images/image_slots.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "images/pcx_fixture.hpp"
#include "show/show_errors.hpp"
#include "support/test_machine.hpp"

namespace vortelle {
namespace {

using images::LoadSlot;
using images::SlotTable;

// Byte i is i * 31 + seed + i / 256 cut to 8 bits; the last term makes each 256-byte stretch
// differ, e.g. with seed 1 byte 0 is 1 and byte 256 is 2, so a misplaced copy shows.
std::vector<uint8_t> Bytes(size_t size, uint8_t seed = 1) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 31 + seed + (i >> 8));
  return bytes;
}

// A headless machine whose current directory is a fresh temporary one.
struct SlotFixture {
  explicit SlotFixture(int64_t free_memory = platform::Dos::kDefaultFreeMemory)
      : t(Options(dir, free_memory)), slots(t.machine) {}
  static platform::MachineOptions Options(const testing::TempDirectory& dir, int64_t memory) {
    platform::MachineOptions options = testing::TestMachine::Defaults();
    options.directory = dir.path();
    options.free_memory = memory;
    return options;
  }
  void Put(const std::string& name, const std::vector<uint8_t>& bytes) {
    testing::WriteFile(dir.path() / name, bytes);
  }
  // The message of the LoadFailure that loading ends with, or "" when it returns.
  std::string Load(const std::string& name, int16_t slot) {
    try {
      LoadSlot(t.machine, slots, name, slot);
    } catch (const show::LoadFailure& failure) {
      return failure.message;
    }
    return "";
  }
  std::span<const uint8_t> bytes(int slot) const { return slots.slot(slot).bytes(); }

  // Declared before t so it already exists when the constructor passes its path to Options; slots
  // follows t because it is built from t.machine.
  testing::TempDirectory dir;
  testing::TestMachine t;
  SlotTable slots;
};

TEST(ImageSlots, StartWithFiveCreatedSlotsOfTwoZeroWords) {
  SlotFixture f;
  for (int n = 1; n <= 5; ++n) {
    ASSERT_TRUE(f.slots.slot(n).storage) << n;
    EXPECT_EQ(std::vector<uint8_t>(f.bytes(n).begin(), f.bytes(n).end()),
              std::vector<uint8_t>(4, 0));
  }
  for (int n = 6; n <= 10; ++n) EXPECT_FALSE(f.slots.slot(n).storage) << n;
}

TEST(ImageSlots, BlockHoldsTheFileThenZerosUpToSizeHalfPlusTwoWords) {
  struct Case {
    size_t size;
    int16_t slot;
    size_t block_bytes;
  };
  // The block is the file size halved, rounded down, plus two words: 7 bytes give 3 + 2 = 5 words,
  // 10 bytes; 65,533 bytes give 32,766 + 2 = 32,768 words, 65,536 bytes.
  for (Case c : {Case{30'000, 3, 15'002 * 2}, Case{65'533, 8, 32'768 * 2}, Case{0, 1, 4},
                 Case{7, 10, 10}, Case{8, 5, 12}}) {
    SlotFixture f;
    std::vector<uint8_t> file = Bytes(c.size);
    f.Put("PIC.PCX", file);
    ASSERT_EQ(f.Load("PIC.PCX", c.slot), "") << c.size;
    std::span<const uint8_t> bytes = f.bytes(c.slot);
    ASSERT_EQ(bytes.size(), c.block_bytes) << c.size;
    EXPECT_TRUE(std::equal(file.begin(), file.end(), bytes.begin())) << c.size;
    EXPECT_TRUE(std::all_of(bytes.begin() + static_cast<long>(c.size), bytes.end(), [](uint8_t b) {
      return b == 0;
    })) << c.size;
  }
}

TEST(ImageSlots, MissingFileEndsTheShowOnlyForSlotsOneToTen) {
  SlotFixture f;
  std::filesystem::create_directory(f.dir.path() / "PICS");
  EXPECT_EQ(f.Load("NOPE.PCX", 2), "An Error has occured loading file NOPE.PCX");
  EXPECT_EQ(f.Load("PICS", 2), "An Error has occured loading file PICS");
  EXPECT_EQ(f.Load("", 10), "An Error has occured loading file ");
  // Slot 2 began as a created slot, yet the failed load leaves it empty.
  EXPECT_FALSE(f.slots.slot(2).storage);
  // Slot numbers outside 1 to 10 return quietly though the file is missing.
  EXPECT_EQ(f.Load("NOPE.PCX", 0), "");
  EXPECT_EQ(f.Load("NOPE.PCX", 11), "");
  EXPECT_EQ(f.Load("NOPE.PCX", -1), "");
}

TEST(ImageSlots, FileTooLargeForASlotIsRefusedAfterTheOldPictureIsGone) {
  SlotFixture f;
  f.Put("OK.PCX", Bytes(100));
  // One byte over the 65,533 that still load.
  f.Put("BIG.PCX", Bytes(65'534));
  ASSERT_EQ(f.Load("OK.PCX", 4), "");
  EXPECT_EQ(f.Load("BIG.PCX", 4), "An Error has occured loading file BIG.PCX");
  EXPECT_FALSE(f.slots.slot(4).storage);
  EXPECT_EQ(f.Load("BIG.PCX", 12), "");
}

TEST(ImageSlots, LoadingAgainReplacesThePictureAndClearGivesMemoryBack) {
  SlotFixture f;
  const int64_t at_start = f.t.machine.dos().FreeMemory();
  f.Put("A.PCX", Bytes(1000, 1));
  f.Put("B.PCX", Bytes(600, 2));
  ASSERT_EQ(f.Load("A.PCX", 4), "");
  ASSERT_EQ(f.Load("B.PCX", 4), "");
  EXPECT_EQ(f.bytes(4)[0], Bytes(600, 2)[0]);
  EXPECT_EQ(f.bytes(4).size(), 604u);
  // Slot 4's first 4 bytes went back and B replaced A, so only B's 302 words, 604 bytes, remain in
  // use.
  EXPECT_EQ(f.t.machine.dos().FreeMemory(), at_start + 4 - 604);

  images::ClearSlot(f.slots, 4);
  EXPECT_FALSE(f.slots.slot(4).storage);
  EXPECT_EQ(f.t.machine.dos().FreeMemory(), at_start + 4);
  images::ClearSlot(f.slots, 4);  // already absent
  ASSERT_EQ(f.Load("A.PCX", 4), "");
  EXPECT_EQ(f.bytes(4).size(), 1004u);
}

TEST(ImageSlots, MemoryTestComparesTheWordCountWithFreeBytes) {
  // A 2000-byte file has N = 1001 words and needs a block of 2004 bytes.
  for (int16_t slot : {0, 11}) {
    // After the created slots 1,000 bytes are free, one short of 1,001; the error comes even for
    // slots 0 and 11, so this test runs before the slot number is looked at.
    SlotFixture f(1000 + 20);  // 20 bytes go to the created slots
    f.Put("PIC.PCX", Bytes(2000));
    EXPECT_EQ(f.Load("PIC.PCX", slot), "Ran Out of memory for PCX arrays") << slot;
  }
  {
    // N passes the test, so a slot number that loads nothing returns quietly...
    SlotFixture f(1001 + 20);
    f.Put("PIC.PCX", Bytes(2000));
    EXPECT_EQ(f.Load("PIC.PCX", 11), "");
    // ...while a real slot then cannot get its block.
    EXPECT_EQ(f.Load("PIC.PCX", 6), "Ran Out of memory for PCX arrays");
  }
  {
    // The old picture's memory is free again before the new block is taken.
    SlotFixture f(2004 + 16);
    f.Put("PIC.PCX", Bytes(2000));
    // 2,000 bytes are free after the created slots; slot 1's 4 bytes come back first, making
    // exactly the 2,004 its block needs, and reloading frees those before taking them again.
    EXPECT_EQ(f.Load("PIC.PCX", 1), "");
    EXPECT_EQ(f.Load("PIC.PCX", 1), "");
    // Slot 2 returns only its own 4 bytes, far short of what the file needs.
    EXPECT_EQ(f.Load("PIC.PCX", 2), "Ran Out of memory for PCX arrays");
  }
}

TEST(ImageSlots, DefaultMemoryHoldsTenOfTheLargestFiles) {
  SlotFixture f;
  f.Put("PIC.PCX", Bytes(65'533));
  // Ten 65,536-byte blocks fit in the default free memory.
  for (int16_t slot = 1; slot <= 10; ++slot) EXPECT_EQ(f.Load("PIC.PCX", slot), "") << slot;
}

TEST(ImageSlots, NamesResolveWithoutRegardToCaseAndWithBackslashes) {
  SlotFixture f;
  std::filesystem::create_directory(f.dir.path() / "pics");
  // On disk the names are lower case with a slash; the request uses upper case and a backslash.
  f.Put("pics/sunset.pcx", Bytes(10));
  EXPECT_EQ(f.Load("PICS\\SUNSET.PCX", 1), "");
  EXPECT_EQ(f.bytes(1)[0], Bytes(10)[0]);
}

}  // namespace
}  // namespace vortelle
