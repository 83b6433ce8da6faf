#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vortelle::hosts {

// The LZW compression of GIF image data for 4-bit pixels (minimum code size 4), written as the
// file stores it: sub-blocks of up to 255 bytes, each after its length byte, without the empty
// block that ends the data.
//
// It finds a string's extension by indexing a table with the string's code and the next pixel
// instead of searching a hash table: 16 children a code is small enough to index directly, and it
// runs several times faster, which is most of the time of a GIF recording. Runs of one colour
// (the transparent runs of a dissolve, a filled area) go faster still: it knows which codes stand
// for runs, and goes from the run it has to the longest the input and the table both hold in one
// step, to the same code the pixel-by-pixel walk would reach.
//
// Up to the moment the 4096 codes run out it emits exactly the codes of giflib's own coder (a
// clear code first, the code width raised at the same points). Then, where giflib clears the
// table at once, this one goes on with the full table (a deferred clear, which every decoder
// reads: it makes no new entries while the table is full) for as long as the strings it finds stay
// about as long as they were when the table filled, and clears it once they get much shorter: the
// picture has moved on to something the table does not know. A large picture that goes on as it
// began, a dissolve's transparent runs among the picture's own colours, then keeps its table.
class GifLzwEncoder {
 public:
  GifLzwEncoder();

  // How far the code stream had got at every kPaceStride pixels of an image. One compression
  // records it; another of the same picture, coded another way, gives up as soon as it is more
  // than a sixteenth (and kPaceSlack bytes) behind it: it will hardly end up the smaller.
  struct Pace {
    bool record = true;
    std::vector<uint32_t> bytes;
  };
  static constexpr size_t kPaceStride = 4096;
  static constexpr uint32_t kPaceSlack = 64;

  // Compresses `count` pixels, each 0 to 15, into *blocks (replacing what they held). Gives up and
  // returns false as soon as the blocks would take more than `most_bytes`, or fall behind a
  // pace given to follow; true when done.
  bool Encode(const uint8_t* pixels, size_t count, std::vector<uint8_t>* blocks,
              size_t most_bytes = SIZE_MAX, Pace* pace = nullptr);

 private:
  static constexpr int kPixelBits = 4;
  static constexpr uint32_t kClearCode = 1u << kPixelBits;
  static constexpr uint32_t kEndCode = kClearCode + 1;
  static constexpr uint32_t kFirstFreeCode = kClearCode + 2;
  static constexpr uint32_t kCodeLimit = 4095;  // the last code a GIF can hold is 4095
  // In children_, above the 12 bits of the code: that code stands for a run of one colour.
  static constexpr uint32_t kCodeMask = 0x0FFF;
  static constexpr uint32_t kRunFlag = 0x8000;
  // With a full table, the codes are watched in windows of this many: a window whose strings are
  // shorter than 3/5 of those of the first window after the table filled clears it. (Tried on the
  // demo's pictures against windows of 64 to 512 codes and limits of 2/5 to 7/10.)
  static constexpr uint32_t kWatchedCodes = 64;

  struct CodeStream;
  // The table as a clear code leaves it: each colour's code is its run of one.
  void ClearTable();
  // Adds the string `code` extended by `pixel` as code `added`.
  void AddString(uint32_t code, uint32_t pixel, uint32_t added);
  // Cuts the code stream's first `size` bytes into sub-blocks.
  void CutIntoBlocks(size_t size, std::vector<uint8_t>* blocks) const;

  // children_[code << 4 | pixel]: the code of that string extended by the pixel, with kRunFlag
  // when it is a run; 0 for none (no string's code is 0 but the pixel 0's own, which is never a
  // child).
  std::vector<uint16_t> children_;
  std::vector<uint32_t> used_;  // the entries of children_ set since the last clear
  std::vector<uint8_t> codes_;  // the code stream before it is cut into sub-blocks
  // The codes that stand for a run of one colour: run_colour_[code] is the colour + 1 (0 for
  // any other string), run_length_[code] the run's length, run_code_[colour][length] the code,
  // up to longest_run_[colour].
  std::vector<uint8_t> run_colour_;
  std::vector<uint16_t> run_length_;
  std::vector<uint16_t> run_code_;
  std::array<uint32_t, 16> longest_run_{};
};

// How many of the first `limit` bytes equal `value`, eight at a time where it can.
inline size_t SameBytes(const uint8_t* bytes, size_t limit, uint8_t value) {
  const uint64_t pattern = 0x0101010101010101ull * value;
  size_t n = 0;
  while (n + 8 <= limit) {
    uint64_t word;
    std::memcpy(&word, bytes + n, sizeof word);
    if (word != pattern) break;
    n += 8;
  }
  while (n < limit && bytes[n] == value) ++n;
  return n;
}

}  // namespace vortelle::hosts
