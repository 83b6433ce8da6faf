#include "hosts/recorder/gif_sink.hpp"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <thread>

#include "platform/palette.hpp"

namespace vortelle::hosts {

namespace {

constexpr int kWidth = ScreenPicture::kWidth;
constexpr int kHeight4x3 = 480;
constexpr int kBitsPerPixel = 4;
// The largest delay a frame can carry is 655.35 s; a longer still is split into frames of this.
constexpr uint64_t kLongestDelayCs = 65535;
constexpr uint64_t kSplitDelayCs = 60000;

uint64_t Centiseconds(uint64_t us) { return (us + 5'000) / 10'000; }

// One compressing thread a processor; past a few, the show cannot keep them busy.
unsigned DefaultThreads() {
  constexpr unsigned kMostThreads = 8;
  return std::min(std::max(std::thread::hardware_concurrency(), 1u), kMostThreads);
}

}  // namespace

GifSink::GifSink(std::unique_ptr<RecordingOutput> out, GifOptions options)
    : out_(std::move(out)),
      options_(options),
      lzw_(options.threads > 0 ? options.threads : DefaultThreads()) {
  height_ = options_.four_by_three ? kHeight4x3 : ScreenPicture::kHeight;
  canvas_.assign(static_cast<size_t>(kWidth) * height_, 0);
  source_row_.resize(height_);
  for (int y = 0; y < height_; ++y) {
    // The picture row under the middle of the GIF row.
    source_row_[y] = (2 * y + 1) * ScreenPicture::kHeight / (2 * height_);
  }
}

GifSink::~GifSink() {
  if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
}

int GifSink::Output(GifFileType* gif, const unsigned char* bytes, int size) {
  auto* self = static_cast<GifSink*>(gif->UserData);
  // giflib is C: the error must not unwind through it. It is kept and thrown afterwards.
  try {
    self->out_->Write(bytes, static_cast<size_t>(size));
  } catch (const RecordingFailed& error) {
    if (self->write_error_.empty()) self->write_error_ = error.what();
    return 0;
  }
  return size;
}

void GifSink::Check(int gif_result) {
  if (!write_error_.empty()) throw RecordingFailed(write_error_);
  if (gif_result == GIF_ERROR) {
    int code = gif_ != nullptr ? gif_->Error : 0;
    const char* why = GifErrorString(code);
    throw RecordingFailed("cannot write " + out_->name() + ": " + (why ? why : "GIF error"));
  }
}

void GifSink::Open() {
  int error = 0;
  gif_ = EGifOpen(this, &GifSink::Output, &error);
  if (gif_ == nullptr) {
    const char* why = GifErrorString(error);
    throw RecordingFailed("cannot write " + out_->name() + ": " + (why ? why : "GIF error"));
  }
  std::array<GifColorType, platform::kPalette.size()> colours{};
  for (size_t i = 0; i < colours.size(); ++i) {
    colours[i] = {platform::kPalette[i].r, platform::kPalette[i].g, platform::kPalette[i].b};
  }
  ColorMapObject* map = GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
  if (map == nullptr) throw RecordingFailed("cannot write " + out_->name() + ": out of memory");
  EGifSetGifVersion(gif_, true);
  int result = EGifPutScreenDesc(gif_, kWidth, height_, kBitsPerPixel, 0, map);
  GifFreeMapObject(map);
  Check(result);
  if (options_.loop) {
    // NETSCAPE2.0, loop count 0: for ever.
    static const unsigned char kLoopForever[3] = {1, 0, 0};
    Check(EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE));
    Check(EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0"));
    Check(EGifPutExtensionBlock(gif_, 3, kLoopForever));
    Check(EGifPutExtensionTrailer(gif_));
  }
}

void GifSink::Frame(const ScreenPicture& picture, const PixelRect& changed, uint64_t start_us) {
  // A repeat adds nothing: the frame on show simply lasts longer.
  if (changed.empty()) return;
  if (gif_ == nullptr) Open();
  uint64_t start_cs = Centiseconds(start_us);
  if (has_pending_) WritePending(start_cs);

  // The GIF rows that show the changed picture rows.
  auto first = std::lower_bound(source_row_.begin(), source_row_.end(), changed.y);
  auto last = std::upper_bound(source_row_.begin(), source_row_.end(), changed.y + changed.h - 1);
  pending_.x = changed.x;
  pending_.w = changed.w;
  pending_.y = static_cast<int>(first - source_row_.begin());
  pending_.h = static_cast<int>(last - first);
  pending_.start_cs = start_cs;

  // The pixels that were on show go along: the compressor makes those that stay the same
  // transparent. Under the first frame there is only the page the GIF is shown on, and the first
  // frame covers it.
  bool over_earlier = frames_queued_++ > 0;
  pending_.pixels = TakeBuffer();
  pending_.previous = TakeBuffer();
  // The colours of the changed pixels are found here, while the rows are at hand.
  uint32_t changed_colours = 0;
  for (int y = pending_.y; y < pending_.y + pending_.h; ++y) {
    const uint8_t* now = picture.Row(source_row_[y]) + pending_.x;
    uint8_t* shown = canvas_.data() + static_cast<size_t>(y) * kWidth + pending_.x;
    pending_.pixels.insert(pending_.pixels.end(), now, now + pending_.w);
    if (over_earlier) {
      pending_.previous.insert(pending_.previous.end(), shown, shown + pending_.w);
      changed_colours =
          AddChangedColours(now, shown, static_cast<size_t>(pending_.w), changed_colours);
    }
    std::copy_n(now, pending_.w, shown);
  }
  pending_.changed_colours = changed_colours;
  has_pending_ = true;
}

void GifSink::WritePending(uint64_t end_cs) {
  uint64_t delay = end_cs > pending_.start_cs ? end_cs - pending_.start_cs : 0;
  GifImage image;
  image.x = pending_.x;
  image.y = pending_.y;
  image.w = pending_.w;
  image.h = pending_.h;
  image.delay_cs = delay > kLongestDelayCs ? kSplitDelayCs : delay;
  image.previous = std::move(pending_.previous);
  image.changed_colours = pending_.changed_colours;
  // A still longer than one frame can hold goes on in one-pixel frames that change nothing.
  uint8_t corner = canvas_[static_cast<size_t>(pending_.y) * kWidth + pending_.x];
  image.pixels = std::move(pending_.pixels);
  delay -= image.delay_cs;
  Queue(std::move(image));
  while (delay > 0) {
    GifImage filler;
    filler.x = pending_.x;
    filler.y = pending_.y;
    filler.w = filler.h = 1;
    filler.delay_cs = delay > kLongestDelayCs ? kSplitDelayCs : delay;
    filler.pixels.assign(1, corner);
    delay -= filler.delay_cs;
    Queue(std::move(filler));
  }
  pending_.pixels.clear();
  has_pending_ = false;
}

void GifSink::Queue(GifImage image) {
  lzw_.Submit(std::move(image));
  while (std::unique_ptr<GifImage> done = lzw_.Next(lzw_.Full())) WriteImage(*done);
}

// Pictures are large: their buffers go round again rather than back to the system, which would
// hand them out anew, zeroed page by page.
std::vector<uint8_t> GifSink::TakeBuffer() {
  if (spare_.empty()) return {};
  std::vector<uint8_t> buffer = std::move(spare_.back());
  spare_.pop_back();
  buffer.clear();
  return buffer;
}

void GifSink::GiveBack(std::vector<uint8_t> buffer) {
  constexpr size_t kMostSpare = 16;
  if (spare_.size() < kMostSpare) spare_.push_back(std::move(buffer));
}

void GifSink::WriteImage(GifImage& image) {
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.DelayTime = static_cast<int>(image.delay_cs);
  control.TransparentColor = image.transparent >= 0 ? image.transparent : NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  Check(EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension));
  // giflib writes the code size; the compressed blocks follow as they are.
  Check(EGifPutImageDesc(gif_, image.x, image.y, image.w, image.h, false, nullptr));
  for (size_t at = 0; at < image.blocks.size(); at += image.blocks[at] + 1u) {
    Check(EGifPutCodeNext(gif_, &image.blocks[at]));
  }
  Check(EGifPutCodeNext(gif_, nullptr));
  GiveBack(std::move(image.pixels));
  GiveBack(std::move(image.previous));
}

void GifSink::Finish(uint64_t end_us) {
  if (has_pending_) WritePending(Centiseconds(end_us));
  while (std::unique_ptr<GifImage> done = lzw_.Next(true)) WriteImage(*done);
  if (gif_ != nullptr) {
    int error = 0;
    int result = EGifCloseFile(gif_, &error);
    gif_ = nullptr;
    if (!write_error_.empty()) throw RecordingFailed(write_error_);
    if (result == GIF_ERROR) {
      const char* why = GifErrorString(error);
      throw RecordingFailed("cannot write " + out_->name() + ": " + (why ? why : "GIF error"));
    }
  }
  out_->Commit();
}

void GifSink::Abandon() {
  if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
  gif_ = nullptr;
  out_->Abandon();
}

std::string GifLibraryVersion() {
  return "giflib " + std::to_string(GIFLIB_MAJOR) + "." + std::to_string(GIFLIB_MINOR) + "." +
         std::to_string(GIFLIB_RELEASE);
}

}  // namespace vortelle::hosts
