/*
 * Encodes a 16-colour screen as a palette PNG in memory with libpng. EncodeIndexedPng packs two
 * pixels a byte and builds the row pointers, then calls Encode. Encode runs libpng with callbacks
 * that share one Context: written bytes are appended to its vector. An error is copied into its
 * message, and then the callback longjmps back to the setjmp in Encode.
 */
#include "lib/indexed_png.hpp"

#include <png.h>

#include <cstdio>

#include "platform/palette.hpp"

namespace vortelle::tools {

namespace {

// The 640 x 350 mode fills a 4:3 screen: a pixel is 35 units wide for every 48 units of height,
// which pHYs states as 48 pixels a unit across and 35 down.
constexpr png_uint_32 kPixelsPerUnitX = 48;
constexpr png_uint_32 kPixelsPerUnitY = 35;

// Reached by the callbacks through libpng's error and io pointers.
struct Context {
  std::vector<uint8_t>* out = nullptr;
  char message[200] = {};
};

void OnError(png_structp png, png_const_charp message) {
  auto* context = static_cast<Context*>(png_get_error_ptr(png));
  std::snprintf(context->message, sizeof context->message, "%s", message);
  png_longjmp(png, 1);
}

// Warnings are dropped; only errors stop the encoding.
void OnWarning(png_structp, png_const_charp) {}

void OnWrite(png_structp png, png_bytep data, png_size_t length) {
  auto* context = static_cast<Context*>(png_get_io_ptr(png));
  context->out->insert(context->out->end(), data, data + length);
}

void OnFlush(png_structp) {}

// The libpng part alone, with nothing but plain locals, so that the longjmp of an error skips no
// destructor.
bool Encode(const images::ColourPicture& picture, const std::vector<png_bytep>& rows,
            Context* context) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, context, OnError, OnWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // Every libpng error after this point jumps back here, where both structures are freed and
  // failure is reported.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_color palette[platform::kPalette.size()];
  for (size_t i = 0; i < platform::kPalette.size(); ++i) {
    palette[i] = {platform::kPalette[i].r, platform::kPalette[i].g, platform::kPalette[i].b};
  }
  png_set_write_fn(png, context, OnWrite, OnFlush);
  // Bit depth 4 holds two palette indices a byte, high nibble first, matching the caller's
  // packing.
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width),
               static_cast<png_uint_32>(picture.height), 4, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette, static_cast<int>(platform::kPalette.size()));
  png_set_pHYs(png, info, kPixelsPerUnitX, kPixelsPerUnitY, PNG_RESOLUTION_UNKNOWN);
  png_write_info(png, info);
  png_write_image(png, const_cast<png_bytepp>(rows.data()));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

platform::Result<std::vector<uint8_t>> EncodeIndexedPng(const images::ColourPicture& picture) {
  const size_t width = static_cast<size_t>(picture.width);
  // Two pixels a byte, rounded up: a width of 639 gives 320 bytes, the last low nibble left zero.
  const size_t row_bytes = (width + 1) / 2;
  std::vector<png_byte> pixels(row_bytes * static_cast<size_t>(picture.height));
  std::vector<png_bytep> rows(static_cast<size_t>(picture.height));
  for (size_t y = 0; y < rows.size(); ++y) {
    rows[y] = pixels.data() + y * row_bytes;
    for (size_t x = 0; x < width; ++x) {
      // Only four bits are kept, so no index can spill into its neighbour's nibble; the buffer
      // starts zeroed, so OR sets each nibble once.
      const uint8_t colour = picture.colours[y * width + x] & 0x0F;
      rows[y][x / 2] |= static_cast<png_byte>(x % 2 == 0 ? colour << 4 : colour);
    }
  }
  std::vector<uint8_t> out;
  Context context;
  context.out = &out;
  if (!Encode(picture, rows, &context)) {
    // An empty message means no error callback ran, as when a structure could not be created.
    return platform::Error{context.message[0] != 0 ? context.message : "out of memory"};
  }
  return out;
}

}  // namespace vortelle::tools
