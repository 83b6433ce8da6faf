#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vortelle::hosts {

// The LZW compression of GIF image data for 4-bit pixels (minimum code size 4), written as the
// file stores it: sub-blocks of up to 255 bytes, each after its length byte, without the empty
// block that ends the data.
//
// It emits exactly the codes of giflib's own coder (a clear code first, a clear code whenever
// the 4096 codes run out, the code width raised at the same points), but finds a string's
// extension by indexing a table with the string's code and the next pixel instead of searching a
// hash table: 16 children a code is small enough to index directly, and it runs several times
// faster, which is most of the time of a GIF recording. Runs of one colour (the transparent
// runs of a dissolve, a filled area) go faster still: it knows which codes stand for runs, and
// goes from the run it has to the longest the input and the table both hold in one step, to the
// same code the pixel-by-pixel walk would reach.
class GifLzwEncoder {
 public:
  GifLzwEncoder();

  // Compresses `count` pixels, each 0 to 15; replaces the contents of *blocks.
  void Encode(const uint8_t* pixels, size_t count, std::vector<uint8_t>* blocks);

 private:
  static constexpr int kPixelBits = 4;
  static constexpr uint32_t kClearCode = 1u << kPixelBits;
  static constexpr uint32_t kEndCode = kClearCode + 1;
  static constexpr uint32_t kFirstFreeCode = kClearCode + 2;
  static constexpr uint32_t kCodeLimit = 4095;  // the last code a GIF can hold is 4095
  // In children_, above the 12 bits of the code: that code stands for a run of one colour.
  static constexpr uint32_t kCodeMask = 0x0FFF;
  static constexpr uint32_t kRunFlag = 0x8000;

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

// One image of a GIF on its way to the file: where it goes, its pixels, and once compressed its
// data blocks.
struct GifImage {
  int x = 0, y = 0, w = 0, h = 0;
  uint64_t delay_cs = 0;
  std::vector<uint8_t> pixels;
  // What the pixels cover, when the image goes over an earlier one; empty otherwise.
  std::vector<uint8_t> previous;
  // Set by Prepare: the colour that leaves the pixel below unchanged, if any.
  int transparent = -1;
  std::vector<uint8_t> blocks;
};

// Readies an image for compression. A colour that none of the changed pixels takes can stand
// for "unchanged" (the transparent colour, over a frame that is not disposed of): every pixel
// that keeps its colour becomes that one, so that a dissolve compresses as long runs of it
// rather than as the whole picture again. With all 16 colours taken the image stays as it is.
void MakeUnchangedTransparent(GifImage& image);

// Compresses images on worker threads, one per processor, and hands them back in the order they
// were given, so the file is the same however the work was shared out. Compression is nearly all
// the time of a GIF recording; the show itself runs on the caller's thread meanwhile. With a
// single processor the images are compressed on the caller's thread.
class GifLzwPipeline {
 public:
  explicit GifLzwPipeline(unsigned threads);
  ~GifLzwPipeline();
  GifLzwPipeline(const GifLzwPipeline&) = delete;
  GifLzwPipeline& operator=(const GifLzwPipeline&) = delete;

  // Queues an image.
  void Submit(GifImage image);
  // The next image in order once it is compressed; nothing when none is queued, or when it is not
  // ready yet and `wait` is false.
  std::unique_ptr<GifImage> Next(bool wait);
  // As many images are under way as keep the workers busy: time to wait for the next one rather
  // than queue more pictures in memory.
  bool Full();

 private:
  struct Job {
    GifImage image;
    bool done = false;
  };
  void Work();

  std::unique_ptr<GifLzwEncoder> own_encoder_;  // when there are no workers
  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable job_done_;
  std::deque<std::shared_ptr<Job>> in_order_;  // every job not yet handed back
  std::deque<std::shared_ptr<Job>> waiting_;   // jobs no worker has taken yet
  bool stopping_ = false;
  size_t most_in_flight_ = 0;
  std::vector<std::thread> workers_;
};

}  // namespace vortelle::hosts
