#include "hosts/recorder/gif_lzw.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

namespace vortelle::hosts {

namespace {
constexpr size_t kLongestBlock = 255;
}  // namespace

GifLzwEncoder::GifLzwEncoder()
    : children_((kCodeLimit + 1) << kPixelBits, 0),
      run_colour_(kCodeLimit + 1, 0),
      run_length_(kCodeLimit + 1, 0),
      run_code_((kCodeLimit + 1) << kPixelBits, 0) {
  used_.reserve(kCodeLimit);
}

// The code stream as GIF packs it: each code in the current width, lowest bit first. The width
// grows once the next code to be made no longer fits, at the same moment as the decoder's (before
// the entry for this step is made); with the table full it stays at 12 bits.
struct GifLzwEncoder::CodeStream {
  explicit CodeStream(uint8_t* start) : begin(start), out(start) {}

  void Restart() {
    next_code = kFirstFreeCode;
    width = kPixelBits + 1;
    width_limit = 1u << width;
  }
  void Put(uint32_t code) {
    bits |= uint64_t{code} << bit_count;
    bit_count += width;
    if (bit_count >= 32) {
      uint32_t word = static_cast<uint32_t>(bits);
      out[0] = static_cast<uint8_t>(word);
      out[1] = static_cast<uint8_t>(word >> 8);
      out[2] = static_cast<uint8_t>(word >> 16);
      out[3] = static_cast<uint8_t>(word >> 24);
      out += 4;
      bits >>= 32;
      bit_count -= 32;
    }
    if (next_code >= width_limit && code <= kCodeLimit) width_limit = 1u << ++width;
  }
  size_t Size() const { return static_cast<size_t>(out - begin); }
  // The end code and the last bits; returns the stream's length in bytes.
  size_t End() {
    Put(kEndCode);
    while (bit_count > 0) {
      *out++ = static_cast<uint8_t>(bits);
      bits >>= 8;
      bit_count -= 8;
    }
    return Size();
  }

  uint8_t* begin;
  uint8_t* out;
  uint64_t bits = 0;
  int bit_count = 0;
  uint32_t next_code = kFirstFreeCode;
  int width = kPixelBits + 1;
  uint32_t width_limit = 1u << (kPixelBits + 1);
};

namespace {

// The bytes of the sub-blocks that hold `size` bytes of code stream.
size_t BlockBytes(size_t size) { return size + (size + kLongestBlock - 1) / kLongestBlock; }

}  // namespace

void GifLzwEncoder::ClearTable() {
  for (uint32_t entry : used_) children_[entry] = 0;
  used_.clear();
  for (uint32_t colour = 0; colour < kClearCode; ++colour) {
    run_colour_[colour] = static_cast<uint8_t>(colour + 1);
    run_length_[colour] = 1;
    run_code_[colour << 12 | 1] = static_cast<uint16_t>(colour);
    longest_run_[colour] = 1;
  }
}

void GifLzwEncoder::AddString(uint32_t code, uint32_t pixel, uint32_t added) {
  const uint32_t entry = code << kPixelBits | pixel;
  const bool run = run_colour_[code] == pixel + 1;
  children_[entry] = static_cast<uint16_t>(added | (run ? kRunFlag : 0));
  used_.push_back(entry);
  run_colour_[added] = run ? static_cast<uint8_t>(pixel + 1) : 0;
  if (run) {
    uint32_t length = run_length_[code] + 1u;
    run_length_[added] = static_cast<uint16_t>(length);
    run_code_[pixel << 12 | length] = static_cast<uint16_t>(added);
    longest_run_[pixel] = length;
  }
}

void GifLzwEncoder::CutIntoBlocks(size_t size, std::vector<uint8_t>* blocks) const {
  blocks->resize(BlockBytes(size));
  uint8_t* block = blocks->data();
  for (size_t at = 0; at < size; at += kLongestBlock) {
    size_t length = std::min(kLongestBlock, size - at);
    *block++ = static_cast<uint8_t>(length);
    std::memcpy(block, codes_.data() + at, length);
    block += length;
  }
}

bool GifLzwEncoder::Encode(const uint8_t* pixels, size_t count, std::vector<uint8_t>* blocks,
                           size_t most_bytes, Pace* pace) {
  // Codes are at most 12 bits a pixel plus the clear codes; the bytes go into `codes_` first and
  // are cut into sub-blocks at the end. The buffer only grows, so it is not cleared for every
  // image.
  if (codes_.size() < count * 2 + 64) codes_.resize(count * 2 + 64);
  CodeStream stream(codes_.data());
  const uint16_t* children = children_.data();
  const uint16_t* run_length = run_length_.data();
  const uint16_t* run_code = run_code_.data();
  // With the table full: where the codes of the current window began, and how many pixels the
  // first window after the table filled took (0 before it is complete).
  uint32_t watched = 0;
  size_t window_start = 0;
  size_t first_window_pixels = 0;

  // The most bytes of code stream that fit in `most_bytes` of sub-blocks: 255 in every 256.
  const size_t most_code_bytes =
      most_bytes == SIZE_MAX ? SIZE_MAX
                             : most_bytes - (most_bytes + kLongestBlock) / (kLongestBlock + 1);

  // The next mark of the pace, and its number.
  size_t next_mark = pace != nullptr ? kPaceStride : SIZE_MAX;
  size_t mark = 0;
  if (pace != nullptr && pace->record) pace->bytes.clear();

  ClearTable();
  stream.Put(kClearCode);
  if (count > 0) {
    uint32_t code = pixels[0] & 0x0F;
    for (size_t i = 1; i < count;) {
      uint32_t pixel = pixels[i] & 0x0F;
      uint32_t child = children[code << kPixelBits | pixel];
      ++i;
      if (child != 0) {
        code = child & kCodeMask;
        if ((child & kRunFlag) != 0 && longest_run_[pixel] > run_length[code]) {
          // A run of one colour, and the table holds longer ones: go as far as the input's run
          // or the table's longest.
          uint32_t have = run_length[code];
          size_t n = SameBytes(pixels + i, std::min<size_t>(longest_run_[pixel] - have, count - i),
                               static_cast<uint8_t>(pixel));
          code = run_code[pixel << 12 | (have + n)];
          i += n;
        }
        continue;
      }
      stream.Put(code);
      if (stream.Size() > most_code_bytes) return false;
      while (i > next_mark) {
        const auto size = static_cast<uint32_t>(stream.Size());
        if (pace->record) {
          pace->bytes.push_back(size);
        } else if (mark < pace->bytes.size() &&
                   size > pace->bytes[mark] + pace->bytes[mark] / 16 + kPaceSlack) {
          return false;
        }
        ++mark;
        next_mark += kPaceStride;
      }
      if (stream.next_code < kCodeLimit) {
        AddString(code, pixel, stream.next_code++);
        window_start = i - 1;
      } else if (++watched == kWatchedCodes) {
        // The string just coded ended before pixel i - 1.
        const size_t window_pixels = i - 1 - window_start;
        watched = 0;
        window_start = i - 1;
        if (first_window_pixels == 0) {
          first_window_pixels = window_pixels;
        } else if (5 * window_pixels < 3 * first_window_pixels) {
          stream.Put(kClearCode);
          ClearTable();
          stream.Restart();
          first_window_pixels = 0;
        }
      }
      code = pixel;
    }
    stream.Put(code);
  }
  const size_t size = stream.End();
  if (BlockBytes(size) > most_bytes) return false;
  CutIntoBlocks(size, blocks);
  return true;
}

}  // namespace vortelle::hosts
