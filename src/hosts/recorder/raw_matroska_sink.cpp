#include "hosts/recorder/raw_matroska_sink.hpp"

#include <string_view>

namespace vortelle::hosts {

namespace {

// Matroska element IDs (EBML: the ID's own bytes, then the size as a variable-length number).
enum ElementId : uint32_t {
  kEbml = 0x1A45DFA3,
  kEbmlVersion = 0x4286,
  kEbmlReadVersion = 0x42F7,
  kEbmlMaxIdLength = 0x42F2,
  kEbmlMaxSizeLength = 0x42F3,
  kDocType = 0x4282,
  kDocTypeVersion = 0x4287,
  kDocTypeReadVersion = 0x4285,
  kSegment = 0x18538067,
  kInfo = 0x1549A966,
  kTimestampScale = 0x2AD7B1,
  kMuxingApp = 0x4D80,
  kWritingApp = 0x5741,
  kTracks = 0x1654AE6B,
  kTrackEntry = 0xAE,
  kTrackNumber = 0xD7,
  kTrackUid = 0x73C5,
  kTrackType = 0x83,
  kFlagLacing = 0x9C,
  kDefaultDuration = 0x23E383,
  kCodecId = 0x86,
  kVideo = 0xE0,
  kPixelWidth = 0xB0,
  kPixelHeight = 0xBA,
  kColourSpace = 0x2EB524,
  kColour = 0x55B0,
  kMatrixCoefficients = 0x55B1,
  kChromaSitingHorz = 0x55B7,
  kChromaSitingVert = 0x55B8,
  kRange = 0x55B9,
  kTransferCharacteristics = 0x55BA,
  kPrimaries = 0x55BB,
  kCluster = 0x1F43B675,
  kTimestamp = 0xE7,
  kSimpleBlock = 0xA3,
};

constexpr uint64_t kTrackVideo = 1;
constexpr uint64_t kBt709 = 1;           // matrix, transfer and primaries alike
constexpr uint64_t kBroadcastRange = 1;  // 16 to 235
constexpr uint64_t kSitingHalf = 2;      // between two samples: each colour sample in the middle
constexpr uint8_t kKeyframeFlag = 0x80;
// Timestamps count microseconds (the scale is in nanoseconds).
constexpr uint64_t kNanosecondsPerTick = 1000;

void PutId(std::vector<uint8_t>& out, uint32_t id) {
  int bytes = id > 0xFFFFFF ? 4 : id > 0xFFFF ? 3 : id > 0xFF ? 2 : 1;
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(id >> (8 * i)));
}

// A size as an EBML number: the count of its bytes in the leading bits of the first one. All ones
// is reserved for "unknown", so the widest value a width holds is one less.
void PutSize(std::vector<uint8_t>& out, uint64_t size) {
  int bytes = 1;
  while (bytes < 8 && size >= (uint64_t{1} << (7 * bytes)) - 1) ++bytes;
  uint64_t coded = size | (uint64_t{1} << (7 * bytes));
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(coded >> (8 * i)));
}

void PutElement(std::vector<uint8_t>& out, uint32_t id, const std::vector<uint8_t>& body) {
  PutId(out, id);
  PutSize(out, body.size());
  out.insert(out.end(), body.begin(), body.end());
}

void PutUnsigned(std::vector<uint8_t>& out, uint32_t id, uint64_t value) {
  std::vector<uint8_t> body;
  int bytes = 1;
  while (bytes < 8 && value >> (8 * bytes) != 0) ++bytes;
  for (int i = bytes - 1; i >= 0; --i) body.push_back(static_cast<uint8_t>(value >> (8 * i)));
  PutElement(out, id, body);
}

void PutText(std::vector<uint8_t>& out, uint32_t id, std::string_view text) {
  PutElement(out, id, std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace

RawMatroskaSink::RawMatroskaSink(std::unique_ptr<RecordingOutput> out, VideoSize size,
                                 Chroma chroma, RawVideoTiming timing)
    : out_(std::move(out)), video_(size, chroma), timing_(timing) {
  if (timing_.frame_us == 0) timing_.frame_us = 1;
}

void RawMatroskaSink::WriteHeader() {
  std::vector<uint8_t> header, body;
  PutUnsigned(body, kEbmlVersion, 1);
  PutUnsigned(body, kEbmlReadVersion, 1);
  PutUnsigned(body, kEbmlMaxIdLength, 4);
  PutUnsigned(body, kEbmlMaxSizeLength, 8);
  PutText(body, kDocType, "matroska");
  PutUnsigned(body, kDocTypeVersion, 4);
  PutUnsigned(body, kDocTypeReadVersion, 2);
  PutElement(header, kEbml, body);
  // The segment's size is not known while it streams: all ones, "unknown".
  PutId(header, kSegment);
  for (uint8_t byte : {0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}) header.push_back(byte);

  body.clear();
  PutUnsigned(body, kTimestampScale, kNanosecondsPerTick);
  PutText(body, kMuxingApp, "vortelle");
  PutText(body, kWritingApp, "vortelle");
  PutElement(header, kInfo, body);

  std::vector<uint8_t> colour;
  PutUnsigned(colour, kMatrixCoefficients, kBt709);
  const bool half = video_.chroma() == Chroma::Half;
  if (half) {
    PutUnsigned(colour, kChromaSitingHorz, kSitingHalf);
    PutUnsigned(colour, kChromaSitingVert, kSitingHalf);
  }
  PutUnsigned(colour, kRange, kBroadcastRange);
  PutUnsigned(colour, kTransferCharacteristics, kBt709);
  PutUnsigned(colour, kPrimaries, kBt709);
  std::vector<uint8_t> video;
  PutUnsigned(video, kPixelWidth, static_cast<uint64_t>(video_.size().width));
  PutUnsigned(video, kPixelHeight, static_cast<uint64_t>(video_.size().height));
  // The three planes one after another, 4:2:0 or 4:4:4.
  PutText(video, kColourSpace, half ? "I420" : "444P");
  PutElement(video, kColour, colour);
  std::vector<uint8_t> track;
  PutUnsigned(track, kTrackNumber, 1);
  PutUnsigned(track, kTrackUid, 1);
  PutUnsigned(track, kTrackType, kTrackVideo);
  PutUnsigned(track, kFlagLacing, 0);
  PutUnsigned(track, kDefaultDuration, timing_.frame_us * kNanosecondsPerTick);
  PutText(track, kCodecId, "V_UNCOMPRESSED");
  PutElement(track, kVideo, video);
  body.clear();
  PutElement(body, kTrackEntry, track);
  PutElement(header, kTracks, body);
  out_->Write(header.data(), header.size());
}

void RawMatroskaSink::WriteFrame(uint64_t start_us) {
  // A cluster of its own: its timestamp, and one block at no offset from it. The block's header
  // is the track number (an EBML number), the offset (16 bits) and the flags.
  const std::vector<uint8_t>& picture = video_.bytes();
  bytes_.clear();
  PutUnsigned(bytes_, kTimestamp, start_us);
  PutId(bytes_, kSimpleBlock);
  PutSize(bytes_, picture.size() + 4);
  for (uint8_t byte : {uint8_t{0x81}, uint8_t{0}, uint8_t{0}, kKeyframeFlag}) {
    bytes_.push_back(byte);
  }
  std::vector<uint8_t> cluster;
  PutId(cluster, kCluster);
  PutSize(cluster, bytes_.size() + picture.size());
  out_->Write(cluster.data(), cluster.size());
  out_->Write(bytes_.data(), bytes_.size());
  out_->Write(picture.data(), picture.size());
  last_us_ = start_us;
  ++frames_;
}

void RawMatroskaSink::WriteKeyframesBefore(uint64_t until_us) {
  if (timing_.keyframe_every_us == 0) return;
  while (next_key_us_ < until_us) {
    if (next_key_us_ > last_us_) WriteFrame(next_key_us_);
    next_key_us_ += timing_.keyframe_every_us;
  }
}

void RawMatroskaSink::Frame(const ScreenPicture& picture, const PixelRect& changed,
                            uint64_t start_us) {
  if (!started_) {
    WriteHeader();
    started_ = true;
  } else {
    // A frame no later than the last one would go back in time.
    if (start_us <= last_us_) start_us = last_us_ + 1;
    WriteKeyframesBefore(start_us);
  }
  video_.Draw(picture, changed);
  WriteFrame(start_us);
  if (timing_.keyframe_every_us != 0 && next_key_us_ <= start_us) {
    next_key_us_ = (start_us / timing_.keyframe_every_us + 1) * timing_.keyframe_every_us;
  }
}

void RawMatroskaSink::Finish(uint64_t end_us) {
  if (started_ && end_us > timing_.frame_us) {
    uint64_t last_start = end_us - timing_.frame_us;
    WriteKeyframesBefore(last_start);
    if (last_start > last_us_) WriteFrame(last_start);
  }
  out_->Commit();
}

}  // namespace vortelle::hosts
