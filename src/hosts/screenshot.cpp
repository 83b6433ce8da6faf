#include "hosts/screenshot.hpp"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

#include "hosts/output_file.hpp"
#include "platform/palette.hpp"

namespace vortelle::hosts {

namespace {

using platform::kScreenHeight;
using platform::kScreenWidth;

// The 640 x 350 mode fills a 4:3 screen, so a pixel is 35 units wide for every 48 units of
// height. pHYs states it as pixels per unit: 48 across, 35 down, the unit left unspecified.
constexpr png_uint_32 kPixelsPerUnitX = 48;
constexpr png_uint_32 kPixelsPerUnitY = 35;

// libpng reports a fatal error by calling this and expects it not to return.
struct ErrorContext {
  char message[200] = {};
};

void OnPngError(png_structp png, png_const_charp message) {
  auto* context = static_cast<ErrorContext*>(png_get_error_ptr(png));
  std::snprintf(context->message, sizeof context->message, "%s", message);
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// The encoded bytes go to memory; the file is written in one piece once they are complete.
void OnPngWrite(png_structp png, png_bytep data, png_size_t length) {
  auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  bytes->insert(bytes->end(), data, data + length);
}

void OnPngFlush(png_structp) {}

// The libpng part on its own, with nothing but plain locals, so that the longjmp of an error
// skips no destructor. Returns false with the message in *context.
bool EncodePng(std::vector<uint8_t>* out, png_uint_32 width, const std::vector<png_bytep>& rows,
               PixelShape shape, ErrorContext* context) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, context, OnPngError, OnPngWarning);
  if (png == nullptr) {
    std::snprintf(context->message, sizeof context->message, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    std::snprintf(context->message, sizeof context->message, "out of memory");
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }

  png_color palette[platform::kPalette.size()];
  for (size_t i = 0; i < platform::kPalette.size(); ++i) {
    palette[i] = {platform::kPalette[i].r, platform::kPalette[i].g, platform::kPalette[i].b};
  }
  png_set_write_fn(png, out, OnPngWrite, OnPngFlush);
  png_set_IHDR(png, info, width, static_cast<png_uint_32>(rows.size()), 4, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette, static_cast<int>(platform::kPalette.size()));
  if (shape == PixelShape::Display) {
    png_set_pHYs(png, info, kPixelsPerUnitX, kPixelsPerUnitY, PNG_RESOLUTION_UNKNOWN);
  }
  png_write_info(png, info);
  png_write_image(png, const_cast<png_bytepp>(rows.data()));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

platform::Result<std::vector<uint8_t>> EncodeColoursPng(const uint8_t* colours, int width,
                                                        int height, PixelShape shape) {
  if (width <= 0 || height <= 0) return platform::Error{"a picture of no pixels"};
  // Two pixels a byte, the left one in the high nibble; an odd last pixel stands alone.
  const size_t w = static_cast<size_t>(width);
  const size_t row_bytes = (w + 1) / 2;
  std::vector<png_byte> pixels(row_bytes * static_cast<size_t>(height));
  std::vector<png_bytep> rows(static_cast<size_t>(height));
  for (size_t y = 0; y < rows.size(); ++y) {
    png_bytep row = pixels.data() + y * row_bytes;
    const uint8_t* in = colours + y * w;
    rows[y] = row;
    for (size_t x = 0; x < w; ++x) {
      row[x / 2] |= static_cast<png_byte>(x % 2 == 0 ? (in[x] & 0x0F) << 4 : in[x] & 0x0F);
    }
  }
  std::vector<uint8_t> png;
  ErrorContext context;
  if (!EncodePng(&png, static_cast<png_uint_32>(w), rows, shape, &context)) {
    return platform::Error{context.message};
  }
  return png;
}

platform::Result<void> WritePagePng(const platform::VideoAdapter& video, uint32_t page,
                                    const std::filesystem::path& file) {
  auto fail = [&](const std::string& why) {
    return platform::Error{"cannot write " + file.string() + ": " + why};
  };

  platform::Result<std::vector<uint8_t>> png = EncodeColoursPng(video.PageColours(page).data());
  if (!png) return fail(png.error().message);

  platform::Result<void> written = WriteFileSafely(file, *png);
  if (!written) return written.error();
  return {};
}

std::string PngLibraryVersion() { return std::string("libpng ") + png_get_libpng_ver(nullptr); }

}  // namespace vortelle::hosts
