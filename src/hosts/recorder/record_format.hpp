#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace vortelle::hosts {

enum class RecordFormat { Gif, Mp4, WebM, Y4m, PngFrames };

// Frames a second: of video, Y4M and PNG frames unless asked otherwise; the most any recording
// may have; the most a GIF has (browsers show a GIF frame of less than 2/100 s for 1/10 s).
constexpr uint32_t kDefaultRecordFps = 60;
constexpr uint32_t kMostRecordFps = 240;
constexpr uint32_t kMostGifFps = 50;

// Video: the encoder's quality for the size (--quality), and the codec (--codec) where the
// format's own (H.264 in MP4, VP9 in WebM) is not wanted.
enum class VideoQuality { High, Medium, Small };
enum class VideoCodec { Default, Av1 };
// The colour resolution of video and Y4M frames (--chroma): half the luma's each way (4:2:0, which
// every player plays) or the same (4:4:4, each sample its own colour, for the players and sites
// that take it).
enum class Chroma { Half, Full };
inline constexpr std::string_view kVideoQualityNames[] = {"high", "medium", "small"};
std::optional<VideoQuality> VideoQualityFromName(std::string_view name);

// The formats' names, as --format takes them.
inline constexpr std::string_view kRecordFormatNames[] = {"gif", "mp4", "webm", "y4m", "png"};

// The formats by name, as --format takes them: gif, mp4, webm, y4m, png.
std::optional<RecordFormat> RecordFormatFromName(std::string_view name);
// The format a file name's extension says, in any case: .gif, .mp4, .webm, .y4m, .png.
std::optional<RecordFormat> RecordFormatFromPath(const std::filesystem::path& path);
// One line that lists the formats, for messages.
const char* RecordFormatList();

// The name pattern of numbered PNG frames: text with one printf-style number in it, such as
// frames/%05d.png (%d, %5d or %05d; %% stands for a percent sign). It is expanded here rather
// than handed to printf, so nothing in a file name can be taken for a conversion.
class FramePattern {
 public:
  // Fails when the pattern has no number, more than one, or another %.
  static platform::Result<FramePattern> Parse(std::string_view pattern);
  std::string Name(uint64_t number) const;

 private:
  std::string before_;
  std::string after_;
  int width_ = 0;
  bool zero_pad_ = false;
};

}  // namespace vortelle::hosts
