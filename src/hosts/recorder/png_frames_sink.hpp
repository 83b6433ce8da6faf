#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "hosts/output_file.hpp"
#include "hosts/recorder/frame_sink.hpp"
#include "hosts/recorder/record_format.hpp"

namespace vortelle::hosts {

// Numbered PNG files, one a frame from 0: the same pictures as --screenshot writes (indexed,
// 4 bits a pixel, with the chunk that gives the pixels' 4:3 shape). The frames are written to
// temporary files as they come and appear under their names together when the recording is
// complete, after one sync for the whole set (an AtomicFileSet); an abandoned recording leaves
// no frame behind.
class PngFramesSink : public FrameSink {
 public:
  explicit PngFramesSink(FramePattern pattern) : pattern_(std::move(pattern)) {}

  void Frame(const ScreenPicture& picture, const PixelRect& changed, uint64_t start_us) override;
  void Finish(uint64_t end_us) override;
  void Abandon() override;
  uint64_t BytesWritten() const override { return bytes_; }

 private:
  FramePattern pattern_;
  std::vector<uint8_t> png_;  // the last picture, encoded: repeats are written from it
  AtomicFileSet frames_;
  std::vector<std::filesystem::path> written_;  // the frames' names, in order
  bool committing_ = false;
  uint64_t bytes_ = 0;
};

}  // namespace vortelle::hosts
