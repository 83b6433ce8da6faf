#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "hosts/recorder/gif_image.hpp"

namespace vortelle::hosts {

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

  std::unique_ptr<GifImageCoder> own_coder_;  // when there are no workers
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
