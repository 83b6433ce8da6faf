#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "hosts/recorder/gif_lzw.hpp"

namespace vortelle::hosts {

// One image of a GIF on its way to the file: where it goes, its pixels, and once compressed its
// data blocks.
struct GifImage {
  int x = 0, y = 0, w = 0, h = 0;
  uint64_t delay_cs = 0;
  std::vector<uint8_t> pixels;
  // What the pixels cover, when the image goes over an earlier one; empty otherwise. The coder
  // uses it as room for its work.
  std::vector<uint8_t> previous;
  // The colours the changed pixels take (bit c for colour c), if whoever filled `previous` worked
  // them out on the way, while the pixels were at hand; otherwise the coder does.
  std::optional<uint32_t> changed_colours;
  // Set by the coder: the colour that leaves the pixel below unchanged, if the data uses one.
  int transparent = -1;
  std::vector<uint8_t> blocks;
};

// Compresses images. Over an earlier image, a colour that none of the changed pixels takes can
// stand for "unchanged" (the transparent colour, over a frame that is not disposed of), and each
// pixel that keeps its colour may then be coded either as that colour or as its own. Which is
// smaller depends on the picture, so the coder weighs three ways of choosing:
//
// - every unchanged pixel transparent: a dissolve over a picture becomes long transparent runs
//   among the new pixels, rather than the whole picture again;
// - every unchanged pixel its own colour, no transparency at all: where the new pixels are much
//   like the old ones, as when a picture dissolves into a plain colour that is already there;
// - between each two changed pixels, the unchanged ones transparent if they have several colours
//   and their own colour if they have one: a run of one colour stays the run it is, and joins
//   changed pixels of that colour, while a stretch of picture becomes a single transparent run.
//
// The one that changes value least often from pixel to pixel is compressed, and so is the next
// unless it changes value half as often again; the smaller result is kept. (Runs are what LZW
// codes cheaply, and nearly always the fewest changes compress smallest: the second try settles
// the close cases.) The result does not depend on anything but the image.
class GifImageCoder {
 public:
  void Compress(GifImage& image);

 private:
  GifLzwEncoder encoder_;
  std::vector<uint8_t> stretches_;  // the third way's pixels
  std::vector<uint8_t> trial_;      // the second try's blocks
  GifLzwEncoder::Pace pace_;        // the first try's, for the second to keep up with
};

// `taken` with the colours of the pixels of `now` that differ from `was` added (bit c for colour
// c), eight at a time; it stops looking once all 16 are taken.
uint32_t AddChangedColours(const uint8_t* now, const uint8_t* was, size_t count, uint32_t taken);

// The colour that none of the changed pixels takes (the lowest such), or -1 when they take all
// 16 or there is nothing underneath. Sets `previous` to the pixels with that colour where they
// leave the pixel below unchanged: the first of the ways above.
int ChooseTransparent(GifImage& image);

// The third way: `unchanged` has `transparent` wherever the pixel is unchanged (as
// ChooseTransparent leaves `previous`); *out gets the pixels with the transparent colour in every
// stretch of unchanged pixels that has more than one colour.
void KeepOneColourStretches(const std::vector<uint8_t>& pixels,
                            const std::vector<uint8_t>& unchanged, uint8_t transparent,
                            std::vector<uint8_t>* out);

}  // namespace vortelle::hosts
