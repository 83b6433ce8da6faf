/*
 * Writes each frame as its own PNG through an AtomicFileSet, encoding the picture only when
 * something changed and repeating the last encoding otherwise. Finish commits the whole set;
 * Abandon discards it and, once a commit has begun, removes the names already placed.
 */
#include "hosts/recorder/png_frames_sink.hpp"

#include <string>
#include <system_error>

#include "hosts/screenshot.hpp"

namespace vortelle::hosts {

void PngFramesSink::Frame(const ScreenPicture& picture, const PixelRect& changed,
                          uint64_t start_us) {
  (void)start_us;
  // Frame n gets the pattern's name for n, counted by the names written so far.
  std::filesystem::path name = pattern_.Name(written_.size());
  if (!changed.empty() || png_.empty()) {
    platform::Result<std::vector<uint8_t>> png = EncodeColoursPng(picture.Colours());
    if (!png) throw RecordingFailed("cannot write " + name.string() + ": " + png.error().message);
    png_ = std::move(*png);
  }
  platform::Result<void> written = frames_.Add(name, png_);
  if (!written) throw RecordingFailed(written.error().message);
  written_.push_back(std::move(name));
  bytes_ += png_.size();
}

void PngFramesSink::Finish(uint64_t end_us) {
  (void)end_us;
  // Set before the commit, so that an Abandon after a failed commit removes frames that may
  // already have their names.
  committing_ = true;
  platform::Result<void> committed = frames_.Commit();
  if (!committed) throw RecordingFailed(committed.error().message);
}

void PngFramesSink::Abandon() {
  frames_.Abandon();
  // Before the commit no frame has its name yet, and whatever files had those names stay.
  if (committing_) {
    for (const std::filesystem::path& name : written_) {
      std::error_code ignored;
      std::filesystem::remove(name, ignored);
    }
  }
  written_.clear();
}

}  // namespace vortelle::hosts
