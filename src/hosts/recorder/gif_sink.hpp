#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hosts/recorder/frame_sink.hpp"
#include "hosts/recorder/gif_pipeline.hpp"
#include "hosts/recorder/recording_output.hpp"

struct GifFileType;

namespace vortelle::hosts {

struct GifOptions {
  // 640 x 480 with every row of the picture repeated once or twice, so that the picture has the
  // shape it had on a 4:3 monitor; otherwise 640 x 350, one pixel per pixel.
  bool four_by_three = false;
  // The looping extension, for a show that plays again and again.
  bool loop = false;
  // Threads that compress frames: 0 for one per processor. The file is the same either way.
  unsigned threads = 0;
};

// An animated GIF: one global palette of the 16 colours at 4 bits a pixel, and for every change
// of the picture a frame that holds only the rectangle that changed, drawn over the previous one;
// within it, pixels that did not change are transparent when a colour is free to mean that.
// Frame delays are in hundredths of a second; each frame's start is rounded from its exact
// emulated time, so rounding errors do not add up over the show.
class GifSink : public FrameSink {
 public:
  GifSink(std::unique_ptr<RecordingOutput> out, GifOptions options);
  ~GifSink() override;

  void Frame(const ScreenPicture& picture, const PixelRect& changed, uint64_t start_us) override;
  void Finish(uint64_t end_us) override;
  void Abandon() override;
  uint64_t BytesWritten() const override { return out_ ? out_->bytes() : 0; }

 private:
  // A frame whose delay is known once the next one starts.
  struct Pending {
    int x = 0, y = 0, w = 0, h = 0;  // in the GIF's own rows
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> previous;  // what was on show there; empty under the first frame
    uint32_t changed_colours = 0;   // the colours of the changed pixels, bit c for colour c
    uint64_t start_cs = 0;
  };

  static int Output(GifFileType* gif, const unsigned char* bytes, int size);
  void Check(int gif_result);
  void Open();
  void WritePending(uint64_t end_cs);
  // Queues an image for compression and writes those that are done, in order.
  void Queue(GifImage image);
  void WriteImage(GifImage& image);
  std::vector<uint8_t> TakeBuffer();
  void GiveBack(std::vector<uint8_t> buffer);

  std::unique_ptr<RecordingOutput> out_;
  GifOptions options_;
  int height_ = 0;
  std::vector<int> source_row_;  // the picture row each GIF row shows
  std::vector<uint8_t> canvas_;  // what the GIF shows so far, in its own rows
  std::vector<std::vector<uint8_t>> spare_;
  GifFileType* gif_ = nullptr;
  std::string write_error_;
  GifLzwPipeline lzw_;
  bool has_pending_ = false;
  Pending pending_;
  uint64_t frames_queued_ = 0;
};

// "giflib 5.2.1": the GIF library in use.
std::string GifLibraryVersion();

}  // namespace vortelle::hosts
