#include "hosts/recorder/gif_lzw.hpp"

#include <algorithm>
#include <cstring>

namespace vortelle::hosts {

namespace {
constexpr size_t kLongestBlock = 255;
}  // namespace

GifLzwEncoder::GifLzwEncoder() : children_((kCodeLimit + 1) << kPixelBits, 0) {
  used_.reserve(kCodeLimit);
}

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

  auto reset = [&] {
    for (uint32_t entry : used_) children[entry] = 0;
    used_.clear();
    next_code = kFirstFreeCode;
    width = kPixelBits + 1;
    width_limit = 1u << width;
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
    for (size_t i = 1; i < count; ++i) {
      uint32_t pixel = pixels[i] & 0x0F;
      uint32_t entry = code << kPixelBits | pixel;
      uint32_t child = children[entry];
      if (child != 0) {
        code = child;
        continue;
      }
      output(code);
      code = pixel;
      if (next_code >= kCodeLimit) {
        output(kClearCode);
        reset();
      } else {
        children[entry] = static_cast<uint16_t>(next_code++);
        used_.push_back(entry);
      }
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
