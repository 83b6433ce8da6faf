#include "hosts/recorder/png_frames_sink.hpp"

#include <string>
#include <system_error>

#include "hosts/recorder/output_file.hpp"
#include "hosts/screenshot.hpp"

namespace vortelle::hosts {

void PngFramesSink::Frame(const ScreenPicture& picture, const PixelRect& changed,
                          uint64_t start_us) {
  (void)start_us;
  std::filesystem::path name = pattern_.Name(written_.size());
  if (!changed.empty() || png_.empty()) {
    std::string error;
    if (!EncodeColoursPng(picture.Colours(), &png_, &error)) {
      throw RecordingFailed("cannot write " + name.string() + ": " + error);
    }
  }
  std::string error;
  std::unique_ptr<OutputFile> out = OutputFile::Create(name, &error);
  if (!out) throw RecordingFailed(error);
  out->Write(png_.data(), png_.size());
  out->Commit();
  written_.push_back(std::move(name));
  bytes_ += png_.size();
}

void PngFramesSink::Abandon() {
  for (const std::filesystem::path& name : written_) {
    std::error_code ignored;
    std::filesystem::remove(name, ignored);
  }
  written_.clear();
}

}  // namespace vortelle::hosts
