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

namespace {

// How many of the first `limit` bytes equal `value`.
size_t SameBytes(const uint8_t* bytes, size_t limit, uint8_t value) {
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

}  // namespace

void GifLzwEncoder::Encode(const uint8_t* pixels, size_t count, std::vector<uint8_t>* blocks) {
  // Codes are at most 12 bits a pixel plus the clear codes; the bytes go into `codes_` first and
  // are cut into sub-blocks at the end.
  codes_.resize(count * 2 + 64);
  uint8_t* out = codes_.data();
  uint64_t bits = 0;
  int bit_count = 0;
  uint32_t next_code = kFirstFreeCode;
  int width = kPixelBits + 1;
  uint32_t width_limit = 1u << width;
  uint16_t* children = children_.data();
  uint8_t* run_colour = run_colour_.data();
  uint16_t* run_length = run_length_.data();
  uint16_t* run_code = run_code_.data();

  auto reset = [&] {
    for (uint32_t entry : used_) children[entry] = 0;
    used_.clear();
    next_code = kFirstFreeCode;
    width = kPixelBits + 1;
    width_limit = 1u << width;
    // Each colour's own code is its run of one.
    for (uint32_t colour = 0; colour < kClearCode; ++colour) {
      run_colour[colour] = static_cast<uint8_t>(colour + 1);
      run_length[colour] = 1;
      run_code[colour << 12 | 1] = static_cast<uint16_t>(colour);
      longest_run_[colour] = 1;
    }
  };
  // The decoder widens its codes once the next code it will make no longer fits; so does this,
  // at the same moment (before the entry for this step is made).
  auto output = [&](uint32_t code) {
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
  };

  reset();
  output(kClearCode);
  if (count > 0) {
    uint32_t code = pixels[0] & 0x0F;
    for (size_t i = 1; i < count;) {
      uint32_t pixel = pixels[i] & 0x0F;
      uint32_t entry = code << kPixelBits | pixel;
      uint32_t child = children[entry];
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
      output(code);
      if (next_code >= kCodeLimit) {
        output(kClearCode);
        reset();
      } else {
        uint32_t added = next_code++;
        bool run = run_colour[code] == pixel + 1;
        children[entry] = static_cast<uint16_t>(added | (run ? kRunFlag : 0));
        used_.push_back(entry);
        run_colour[added] = run ? static_cast<uint8_t>(pixel + 1) : 0;
        if (run) {
          uint32_t length = run_length[code] + 1u;
          run_length[added] = static_cast<uint16_t>(length);
          run_code[pixel << 12 | length] = static_cast<uint16_t>(added);
          longest_run_[pixel] = length;
        }
      }
      code = pixel;
    }
    output(code);
  }
  output(kEndCode);
  while (bit_count > 0) {
    *out++ = static_cast<uint8_t>(bits);
    bits >>= 8;
    bit_count -= 8;
  }

  size_t size = static_cast<size_t>(out - codes_.data());
  blocks->resize(size + (size + kLongestBlock - 1) / kLongestBlock);
  uint8_t* block = blocks->data();
  for (size_t at = 0; at < size; at += kLongestBlock) {
    size_t length = std::min(kLongestBlock, size - at);
    *block++ = static_cast<uint8_t>(length);
    std::memcpy(block, codes_.data() + at, length);
    block += length;
  }
}

}  // namespace vortelle::hosts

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

}  // namespace

void MakeUnchangedTransparent(GifImage& image) {
  image.transparent = -1;
  if (image.previous.size() != image.pixels.size() || image.pixels.empty()) return;
  uint8_t* pixels = image.pixels.data();
  const uint8_t* previous = image.previous.data();
  const size_t count = image.pixels.size();
  const size_t words = count / 8 * 8;

  // Bit c: a changed pixel takes colour c. Once all 16 are taken there is nothing to find.
  constexpr uint32_t kAllTaken = 0xFFFF;
  uint32_t taken = 0;
  for (size_t i = 0; i < words && taken != kAllTaken; i += 8) {
    uint64_t now = Load(pixels + i);
    uint64_t changed = NonZeroBytes(now ^ Load(previous + i));
    for (; changed != 0; changed &= changed - 1) {
      int shift = std::countr_zero(changed) - 7;  // the changed byte's lowest bit
      taken |= 1u << ((now >> shift) & 0x0F);
    }
  }
  for (size_t i = words; i < count; ++i) {
    if (pixels[i] != previous[i]) taken |= 1u << (pixels[i] & 0x0F);
  }
  if ((taken & kAllTaken) == kAllTaken) return;

  const auto unchanged = static_cast<uint8_t>(std::countr_one(taken));
  const uint64_t fill = kLowBits * unchanged;
  for (size_t i = 0; i < words; i += 8) {
    uint64_t now = Load(pixels + i);
    uint64_t keep = (NonZeroBytes(now ^ Load(previous + i)) >> 7) * 0xFF;
    uint64_t out = (now & keep) | (fill & ~keep);
    std::memcpy(pixels + i, &out, sizeof out);
  }
  for (size_t i = words; i < count; ++i) {
    if (pixels[i] == previous[i]) pixels[i] = unchanged;
  }
  image.transparent = unchanged;
}

GifLzwPipeline::GifLzwPipeline(unsigned threads) {
  if (threads <= 1) {
    own_encoder_ = std::make_unique<GifLzwEncoder>();
    return;
  }
  // A few images a worker keep every worker busy without holding many pictures in memory.
  most_in_flight_ = 3 * static_cast<size_t>(threads);
  for (unsigned i = 0; i < threads; ++i) workers_.emplace_back([this] { Work(); });
}

GifLzwPipeline::~GifLzwPipeline() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  work_ready_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void GifLzwPipeline::Work() {
  GifLzwEncoder encoder;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    work_ready_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
    if (stopping_) return;
    std::shared_ptr<Job> job = waiting_.front();
    waiting_.pop_front();
    lock.unlock();
    GifImage& image = job->image;
    MakeUnchangedTransparent(image);
    encoder.Encode(image.pixels.data(), image.pixels.size(), &image.blocks);
    lock.lock();
    job->done = true;
    job_done_.notify_all();
  }
}

void GifLzwPipeline::Submit(GifImage image) {
  auto job = std::make_shared<Job>();
  job->image = std::move(image);
  if (own_encoder_) {
    GifImage& own = job->image;
    MakeUnchangedTransparent(own);
    own_encoder_->Encode(own.pixels.data(), own.pixels.size(), &own.blocks);
    job->done = true;
    in_order_.push_back(std::move(job));
    return;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  in_order_.push_back(job);
  waiting_.push_back(std::move(job));
  lock.unlock();
  work_ready_.notify_one();
}

bool GifLzwPipeline::Full() {
  if (own_encoder_) return true;
  std::lock_guard<std::mutex> lock(mutex_);
  return in_order_.size() >= most_in_flight_;
}

std::unique_ptr<GifImage> GifLzwPipeline::Next(bool wait) {
  std::unique_lock<std::mutex> lock(mutex_, std::defer_lock);
  if (!own_encoder_) lock.lock();
  if (in_order_.empty()) return nullptr;
  std::shared_ptr<Job> job = in_order_.front();
  if (!job->done) {
    if (!wait) return nullptr;
    job_done_.wait(lock, [&job] { return job->done; });
  }
  in_order_.pop_front();
  return std::make_unique<GifImage>(std::move(job->image));
}

}  // namespace vortelle::hosts
