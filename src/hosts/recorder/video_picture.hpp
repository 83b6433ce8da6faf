#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "hosts/recorder/record_format.hpp"
#include "hosts/recorder/screen_picture.hpp"

namespace vortelle::hosts {

struct VideoSize {
  int width = 0;
  int height = 0;
};

// The heights a video may be asked for (--height), and the size of a frame for one: for the 4:3
// picture 1440 x 1080 (the default), 960 x 720 or 2880 x 2160; with square pixels the picture
// times a whole number that fits the height: 1280 x 700 (twice 640 x 350, the default; for 720),
// 1920 x 1050 or 3840 x 2100. All but 960 x 720 scale the picture up by 2 or more, so that a
// colour detail of one pixel survives the encoder's halving of the colour resolution; with square
// pixels each picture pixel is whole blocks of 2 x 2 samples and keeps its own colour exactly, at
// 4:3 a pixel is 2.25 x 3.09 samples and the colour samples that straddle two pixels blend them.
inline constexpr int kVideoHeights[] = {1080, 720, 2160};
VideoSize VideoSizeFor(bool four_by_three, int height = 0);

// The picture as a video encoder takes it: scaled up to the frame size and turned into YCbCr
// 4:2:0 or 4:4:4 (BT.709 colours, video range 16 to 235), the three planes one after another.
//
// Scaling averages each output sample over the area it covers in the picture. Since every output
// sample is smaller than a picture pixel, a sample inside a pixel takes its colour unchanged and
// only the one sample that straddles a pixel's edge is a blend: the pixels stay crisp, with no
// uneven rows or columns. The colour planes are scaled the same way (to half the size for 4:2:0, so
// each colour sample covers the same area as the four luma samples it stands for).
class VideoPicture {
 public:
  explicit VideoPicture(VideoSize size, Chroma chroma = Chroma::Half);

  // Scales the whole picture.
  void Draw(const ScreenPicture& picture);
  // Scales again only the samples that `changed` (a part of the picture) reaches; the others
  // keep what the last Draw made of the same pixels. The result is the same as Draw's.
  void Draw(const ScreenPicture& picture, const PixelRect& changed);

  VideoSize size() const { return size_; }
  Chroma chroma() const { return chroma_; }
  // Y (width x height), then Cb and Cr (each width / 2 x height / 2 for 4:2:0).
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  // Where an output sample lies in the picture along one axis: the first picture pixel it
  // covers and that pixel's share in 1/256; the rest belongs to the next pixel.
  struct Tap {
    uint16_t first = 0;
    uint16_t weight = 256;
  };
  struct Plane {
    int width = 0;
    int height = 0;
    size_t offset = 0;
    std::vector<Tap> columns;
    std::vector<Tap> rows;
    std::array<uint32_t, 16> value{};  // each colour's sample value x 16
  };

  // The output samples [first, end) along one axis whose taps reach picture pixels [from, to).
  struct Span {
    int first = 0;
    int end = 0;
  };
  static Span Reached(const std::vector<Tap>& taps, int from, int to);
  void DrawPlane(const ScreenPicture& picture, const Plane& plane, Span rows, Span columns);
  // One picture row scaled across the columns given: the sample values x 16 x 256.
  void ScaleRow(const uint8_t* colours, const Plane& plane, Span columns, uint32_t* out) const;

  VideoSize size_;
  Chroma chroma_;
  std::array<Plane, 3> planes_;
  std::vector<uint8_t> bytes_;
  std::vector<uint32_t> upper_, lower_;  // the two picture rows an output row is made from
};

}  // namespace vortelle::hosts
