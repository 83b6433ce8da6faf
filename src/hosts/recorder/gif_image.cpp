#include "hosts/recorder/gif_image.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace vortelle::hosts {

namespace {

// Eight pixels at a time, as the bytes of a 64-bit word. Pixels are below 80h, so setting each
// byte's top bit before subtracting 1 from every byte borrows nothing from the next byte: the top
// bit stays set exactly where the byte was not zero.
constexpr uint64_t kLowBits = 0x0101010101010101ull;
constexpr uint64_t kHighBits = 0x8080808080808080ull;
uint64_t NonZeroBytes(uint64_t x) { return ((x | kHighBits) - kLowBits) & kHighBits; }

uint64_t Load(const uint8_t* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// How often the value changes from one pixel to the next, or SIZE_MAX as soon as that is more
// than `most`. The inner loop counts in 32 byte-sized lanes, which the compiler
// turns into vector compares; a lane takes at most 255 before it is added up.
size_t ValueChanges(const std::vector<uint8_t>& pixels, size_t most = SIZE_MAX) {
  constexpr size_t kLanes = 32;
  constexpr size_t kBlock = 255 * kLanes;
  const uint8_t* p = pixels.data();
  const size_t pairs = pixels.empty() ? 0 : pixels.size() - 1;
  size_t changes = 0;
  size_t i = 0;
  for (; i + kBlock <= pairs; i += kBlock) {
    std::array<uint8_t, kLanes> lanes{};
    for (size_t k = 0; k < kBlock; k += kLanes) {
      for (size_t l = 0; l < kLanes; ++l) lanes[l] += p[i + k + l] != p[i + k + l + 1];
    }
    for (uint8_t lane : lanes) changes += lane;
    if (changes > most) return SIZE_MAX;
  }
  for (; i < pairs; ++i) changes += p[i] != p[i + 1];
  return changes > most ? SIZE_MAX : changes;
}

}  // namespace

uint32_t AddChangedColours(const uint8_t* now, const uint8_t* was, size_t count, uint32_t taken) {
  // Once all 16 are taken there is nothing to find.
  constexpr uint32_t kAllTaken = 0xFFFF;
  size_t i = 0;
  for (; i + 8 <= count && taken != kAllTaken; i += 8) {
    uint64_t word = Load(now + i);
    uint64_t changed = NonZeroBytes(word ^ Load(was + i));
    for (; changed != 0; changed &= changed - 1) {
      int shift = std::countr_zero(changed) - 7;  // the changed byte's lowest bit
      taken |= 1u << ((word >> shift) & 0x0F);
    }
  }
  for (; i < count; ++i) {
    if (now[i] != was[i]) taken |= 1u << (now[i] & 0x0F);
  }
  return taken;
}

int ChooseTransparent(GifImage& image) {
  if (image.previous.size() != image.pixels.size() || image.pixels.empty()) return -1;
  const uint8_t* pixels = image.pixels.data();
  uint8_t* previous = image.previous.data();
  const size_t count = image.pixels.size();
  const uint32_t taken = image.changed_colours ? *image.changed_colours
                                               : AddChangedColours(pixels, previous, count, 0);
  if ((taken & 0xFFFF) == 0xFFFF) return -1;

  const auto unchanged = static_cast<uint8_t>(std::countr_one(taken));
  // A plain loop of byte compares, which the compiler does sixteen or more at a time.
  for (size_t i = 0; i < count; ++i) previous[i] = pixels[i] == previous[i] ? unchanged : pixels[i];
  return unchanged;
}

void KeepOneColourStretches(const std::vector<uint8_t>& pixels,
                            const std::vector<uint8_t>& unchanged, uint8_t transparent,
                            std::vector<uint8_t>* out) {
  const size_t count = pixels.size();
  out->assign(unchanged.begin(), unchanged.end());
  uint8_t* to = out->data();
  const uint8_t* own = pixels.data();
  const uint8_t* kept = unchanged.data();
  // A changed pixel never has the transparent colour, so a stretch of unchanged pixels is a run of
  // it in `unchanged`; those of one colour get it back.
  for (size_t i = 0; i < count;) {
    if (kept[i] != transparent) {
      ++i;
      continue;
    }
    const size_t length = SameBytes(kept + i, count - i, transparent);
    const uint8_t colour = own[i];
    if (SameBytes(own + i, length, colour) == length) std::fill_n(to + i, length, colour);
    i += length;
  }
}

void GifImageCoder::Compress(GifImage& image) {
  image.transparent = ChooseTransparent(image);
  const size_t count = image.pixels.size();
  if (image.transparent < 0) {
    encoder_.Encode(image.pixels.data(), count, &image.blocks);
    return;
  }
  KeepOneColourStretches(image.pixels, image.previous, static_cast<uint8_t>(image.transparent),
                         &stretches_);
  struct Way {
    const std::vector<uint8_t>* pixels;
    size_t changes;
    bool transparent;
  };
  // The picture as it is only needs counting as far as it could still be compressed: once it
  // changes value half as often again as the others, it will not be.
  const size_t transparent_changes = ValueChanges(image.previous);
  const size_t stretch_changes = ValueChanges(stretches_);
  const size_t picture_changes =
      ValueChanges(image.pixels, std::min(transparent_changes, stretch_changes) * 3 / 2);
  std::array<Way, 3> ways = {{{&image.previous, transparent_changes, true},
                              {&image.pixels, picture_changes, false},
                              {&stretches_, stretch_changes, true}}};
  std::stable_sort(ways.begin(), ways.end(),
                   [](const Way& a, const Way& b) { return a.changes < b.changes; });
  pace_.record = true;
  encoder_.Encode(ways[0].pixels->data(), count, &image.blocks, SIZE_MAX, &pace_);
  bool transparent = ways[0].transparent;
  pace_.record = false;
  if (2 * ways[1].changes <= 3 * ways[0].changes &&
      encoder_.Encode(ways[1].pixels->data(), count, &trial_, image.blocks.size() - 1, &pace_)) {
    std::swap(image.blocks, trial_);
    transparent = ways[1].transparent;
  }
  if (!transparent) image.transparent = -1;
}

}  // namespace vortelle::hosts
