/*
 * Compresses GIF images either on the caller's thread or on worker threads, handing them back in
 * the order they were submitted. Submit puts each job on in_order_ and waiting_; a worker takes it
 * from waiting_, compresses it without the lock, then marks it done and wakes Next, which only
 * ever waits on the front of in_order_. Without workers, Submit compresses at once and Full always
 * returns true, so the caller drains each image straight away.
 */
#include "hosts/recorder/gif_pipeline.hpp"

namespace vortelle::hosts {

GifLzwPipeline::GifLzwPipeline(unsigned threads) {
  // Zero or one thread means no workers, and most_in_flight_ stays 0.
  if (threads <= 1) {
    own_coder_ = std::make_unique<GifImageCoder>();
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
  GifImageCoder coder;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    work_ready_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
    // Stopping is checked before taking a job, so jobs still waiting are left uncompressed.
    if (stopping_) return;
    std::shared_ptr<Job> job = waiting_.front();
    waiting_.pop_front();
    // Unlocking while compressing lets other workers take jobs and Next run meanwhile.
    lock.unlock();
    coder.Compress(job->image);
    lock.lock();
    // Set under the lock, so Next's wait predicate cannot miss it.
    job->done = true;
    job_done_.notify_all();
  }
}

void GifLzwPipeline::Submit(GifImage image) {
  auto job = std::make_shared<Job>();
  job->image = std::move(image);
  if (own_coder_) {
    own_coder_->Compress(job->image);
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
  if (own_coder_) return true;
  std::lock_guard<std::mutex> lock(mutex_);
  return in_order_.size() >= most_in_flight_;
}

std::unique_ptr<GifImage> GifLzwPipeline::Next(bool wait) {
  std::unique_lock<std::mutex> lock(mutex_, std::defer_lock);
  if (!own_coder_) lock.lock();
  if (in_order_.empty()) return nullptr;
  std::shared_ptr<Job> job = in_order_.front();
  if (!job->done) {
    if (!wait) return nullptr;
    // A later job finished sooner stays queued behind this one, which keeps the submission order.
    job_done_.wait(lock, [&job] { return job->done; });
  }
  in_order_.pop_front();
  return std::make_unique<GifImage>(std::move(job->image));
}

}  // namespace vortelle::hosts
