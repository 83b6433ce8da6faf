// Writes the table of the ten tile-dissolve masks:
//   make_dissolve_masks > src/transitions/dissolve_masks.cpp
//
// A mask row is 20 bytes, 80 cells of 2 x 2 pixels (a bit pair of a byte, doubled over two screen
// rows). Every mask needs 128 cells, the ten masks share out all 1280 cells of the 16 mask rows,
// and every mask has some cells in every mask row. Row 0 of each mask is fixed. The other 15 rows
// are dealt from a fixed-seed shuffle, so the table is the same on every run:
//   1. each mask puts aside one cell for every row 1 to 15, so that no row misses a mask;
//   2. what each mask still needs (128, less its row-0 cells, less the 15 put aside) goes into
//      one pool of labels, which is shuffled and dealt 70 to a row;
//   3. each row's 80 labels (its 10 + 70) are shuffled once more and laid out cell by cell.
// The program checks the properties before it writes anything.

#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

constexpr int kMasks = 10;
constexpr int kRows = 16;
constexpr int kRowBytes = 20;
constexpr int kCellsPerRow = kRowBytes * 4;
constexpr int kCellsPerMask = kRows * kCellsPerRow / kMasks;  // 128

constexpr std::array<std::array<uint8_t, kRowBytes>, kMasks> kRowZero = {{
    {0x03, 0x00, 0x0C, 0x0C, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x03,
     0xC0, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC3, 0x00},
    {0xC0, 0x33, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
     0x00, 0x0C, 0x00, 0x00, 0x00, 0x33, 0x00, 0xF0, 0x00, 0x00},
    {0x00, 0x00, 0x00, 0x30, 0x0C, 0x03, 0x00, 0x00, 0x00, 0x0C,
     0x00, 0x30, 0x33, 0x00, 0x30, 0x00, 0x0C, 0x0C, 0x00, 0xC3},
    {0x00, 0x00, 0x00, 0xC0, 0xC0, 0x00, 0x03, 0x00, 0x00, 0x00,
     0x03, 0x00, 0x00, 0xC0, 0x00, 0x0C, 0x00, 0x00, 0x30, 0x00},
    {0x00, 0x00, 0x00, 0x00, 0x33, 0x00, 0x00, 0x00, 0x00, 0x00,
     0x00, 0x03, 0x00, 0x30, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0C},
    {0x00, 0x00, 0x30, 0x00, 0x00, 0x00, 0x00, 0x0C, 0xF0, 0x00,
     0x30, 0x00, 0x0C, 0x00, 0x0C, 0x00, 0x03, 0x03, 0x00, 0x00},
    {0x00, 0x0C, 0x00, 0x03, 0x00, 0x0C, 0x00, 0xC0, 0x0C, 0x00,
     0x0C, 0xC0, 0x00, 0x03, 0xC0, 0xC0, 0x00, 0x00, 0x00, 0x00},
    {0x00, 0xC0, 0x03, 0x00, 0x00, 0xC0, 0x0C, 0x00, 0x03, 0x30,
     0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x30, 0x00, 0x00, 0x00},
    {0x00, 0x00, 0xC0, 0x00, 0x00, 0x30, 0x00, 0x30, 0x00, 0xC0,
     0x00, 0x00, 0x00, 0x0C, 0x03, 0x00, 0xC0, 0x00, 0x0C, 0x00},
    {0x3C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x30, 0x03, 0x00, 0x00,
     0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x30},
}};

// A 32-bit linear congruential generator: fixed constants, the same numbers everywhere.
class Generator {
 public:
  uint32_t Below(uint32_t n) {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<uint32_t>((static_cast<uint64_t>(state_ >> 8) * n) >> 24);
  }

 private:
  uint32_t state_ = 0x56F17E11u;
};

template <typename T>
void Shuffle(std::vector<T>& items, Generator& generator) {
  for (size_t i = items.size(); i > 1; --i) {
    std::swap(items[i - 1], items[generator.Below(static_cast<uint32_t>(i))]);
  }
}

uint8_t CellBits(int cell) { return static_cast<uint8_t>(0xC0u >> (2 * (cell % 4))); }

bool Fail(const char* why) {
  std::fprintf(stderr, "make_dissolve_masks: %s\n", why);
  return false;
}

using Masks = std::array<std::array<std::array<uint8_t, kRowBytes>, kRows>, kMasks>;

bool Check(const Masks& masks) {
  for (int row = 0; row < kRows; ++row) {
    for (int u = 0; u < kRowBytes; ++u) {
      int seen = 0;
      for (int m = 0; m < kMasks; ++m) {
        uint8_t b = masks[m][row][u];
        if (seen & b) return Fail("two masks share a bit");
        seen |= b;
        for (int pair = 0; pair < 4; ++pair) {
          int bits = (b >> (2 * pair)) & 3;
          if (bits == 1 || bits == 2) return Fail("a bit pair is split");
        }
      }
      if (seen != 0xFF) return Fail("a bit belongs to no mask");
    }
  }
  for (int m = 0; m < kMasks; ++m) {
    int total = 0;
    for (int row = 0; row < kRows; ++row) {
      int in_row = 0;
      for (uint8_t b : masks[m][row]) in_row += std::popcount(b);
      if (in_row == 0) return Fail("a mask misses a row");
      total += in_row;
    }
    if (total != 2 * kCellsPerMask) return Fail("a mask does not set 256 bits");
  }
  return true;
}

}  // namespace

int main() {
  Masks masks{};
  std::array<int, kMasks> needed{};
  for (int m = 0; m < kMasks; ++m) {
    masks[m][0] = kRowZero[m];
    int cells = 0;
    for (uint8_t b : kRowZero[m]) cells += std::popcount(b) / 2;
    needed[m] = kCellsPerMask - cells - (kRows - 1);
    if (needed[m] < 0) return Fail("row 0 gives a mask too many cells") ? 0 : 1;
  }

  Generator generator;
  std::vector<int> pool;
  for (int m = 0; m < kMasks; ++m) pool.insert(pool.end(), static_cast<size_t>(needed[m]), m);
  if (pool.size() != static_cast<size_t>((kRows - 1) * (kCellsPerRow - kMasks))) {
    return Fail("row 0 does not share out its 80 cells") ? 0 : 1;
  }
  Shuffle(pool, generator);

  size_t dealt = 0;
  for (int row = 1; row < kRows; ++row) {
    std::vector<int> labels;
    for (int m = 0; m < kMasks; ++m) labels.push_back(m);
    for (int k = 0; k < kCellsPerRow - kMasks; ++k) labels.push_back(pool[dealt++]);
    Shuffle(labels, generator);
    for (int cell = 0; cell < kCellsPerRow; ++cell) {
      masks[labels[cell]][row][cell / 4] |= CellBits(cell);
    }
  }
  if (!Check(masks)) return 1;

  std::printf(
      "// The ten tile-dissolve masks. Written by tools/make_dissolve_masks.cpp, which explains\n"
      "// how the rows after row 0 are dealt; run it again rather than editing this table.\n\n"
      "#include \"transitions/dissolve_masks.hpp\"\n\n"
      "namespace vortelle::transitions {\n\n"
      "// clang-format off\n"
      "const std::array<uint8_t, kDissolveMaskCount * kMaskBytes> DissolveMasks = {{\n");
  for (int m = 0; m < kMasks; ++m) {
    std::printf("    // Mask %d\n", m + 1);
    for (int row = 0; row < kRows; ++row) {
      // Ten bytes a line keeps the table within 100 columns.
      for (int u = 0; u < kRowBytes; ++u) {
        std::printf("%s 0x%02X,%s", u % 10 == 0 ? "   " : "", masks[m][row][u],
                    u % 10 == 9 ? "\n" : "");
      }
    }
  }
  std::printf("}};\n// clang-format on\n\n}  // namespace vortelle::transitions\n");
  return 0;
}
