/*
 * Loads a font file into a BitmapFont through FreeType. ReadFontSource reads the whole file, gzip
 * or not, starts a library and builds a face over those bytes in memory. SelectSize then fixes the
 * size, and a character map is chosen. After that, ReadGlyph renders each code from first to last.
 * The library and face are held by unique_ptr deleters, so every early return frees them. Because
 * the byte vector is declared before both, it outlives the face that reads from it. The size must
 * be selected before the metrics are read or any glyph is loaded, since both come from the
 * selected size.
 */
#include "lib/font_source.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H

#include <cmath>
#include <memory>
#include <system_error>
#include <vector>

#include "gzip_file.hpp"
#include "lib/input_file.hpp"

namespace vortelle::tools {

namespace {

using platform::Error;
using platform::Result;

// The face must be freed before the library it came from; ReadFontSource declares the Face after
// the Library, so the Face is destroyed first.
struct LibraryDeleter {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceDeleter {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using Library = std::unique_ptr<FT_LibraryRec_, LibraryDeleter>;
using Face = std::unique_ptr<FT_FaceRec_, FaceDeleter>;

// A 26.6 fixed-point length to whole pixels, rounded.
int Pixels(FT_Pos value) { return static_cast<int>((value + 32) >> 6); }

// A bitmap font's sizes in whole pixels, comma separated, for error messages: y_ppem values 832
// and 1024 (26.6) give "13, 16".
std::string SizesOf(const FT_Face face) {
  std::string sizes;
  for (int i = 0; i < face->num_fixed_sizes; ++i) {
    if (!sizes.empty()) sizes += ", ";
    sizes += std::to_string(Pixels(face->available_sizes[i].y_ppem));
  }
  return sizes;
}

// Picks the size to draw at: a scalable font's pixels to the em, or one of a bitmap font's own
// sizes.
Result<void> SelectSize(FT_Face face, const FontSourceOptions& options) {
  if (FT_IS_SCALABLE(face)) {
    const int size = options.pixel_size.value_or(kDefaultPixelSize);
    // With four_by_three the em is wider than it is tall: a size of 12 gives lround(12 × 480 /
    // 350) = lround(16.46) = 16 columns.
    const int width =
        options.four_by_three ? static_cast<int>(std::lround(size * kTallPixel)) : size;
    if (FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(width), static_cast<FT_UInt>(size)) != 0) {
      return Error{"the font cannot be drawn at " + std::to_string(size) + " pixels"};
    }
    return {};
  }
  if (face->num_fixed_sizes <= 0) {
    return Error{"the font has neither outlines nor bitmaps"};
  }
  int chosen = -1;
  // When several strikes round to the asked size, the last one is kept; with no size asked for, a
  // single strike is taken and several are refused rather than guessed between.
  if (options.pixel_size) {
    for (int i = 0; i < face->num_fixed_sizes; ++i) {
      if (Pixels(face->available_sizes[i].y_ppem) == *options.pixel_size) chosen = i;
    }
    if (chosen < 0) {
      return Error{"a bitmap font without a " + std::to_string(*options.pixel_size) +
                   "-pixel size (it has " + SizesOf(face) + ")"};
    }
  } else if (face->num_fixed_sizes == 1) {
    chosen = 0;
  } else {
    return Error{"a bitmap font of several sizes (" + SizesOf(face) + "): choose one with --size"};
  }
  if (FT_Select_Size(face, chosen) != 0) {
    return Error{"the font's bitmaps of that size cannot be read"};
  }
  return {};
}

// The glyph's pixels in black and white: a grey pixel counts as lit from half its full value.
// A glyph that cannot be drawn, or one of absurd size or place (no glyph of a font drawn for a
// 16-pixel grid is near them), counts as missing.
std::optional<BitmapGlyph> ReadGlyph(FT_Library library, FT_Face face, FT_UInt index) {
  constexpr unsigned kLargestBitmap = 1024;
  constexpr int kFarthestTop = 1024;
  // A 1-bit rendering in the glyph slot; the checks below refuse outsized results before anything
  // is copied.
  if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0) {
    return std::nullopt;
  }
  const FT_GlyphSlot slot = face->glyph;
  if (slot->bitmap.width > kLargestBitmap || slot->bitmap.rows > kLargestBitmap ||
      slot->bitmap_top > kFarthestTop || slot->bitmap_top < -kFarthestTop) {
    return std::nullopt;
  }
  FT_Bitmap grey;
  FT_Bitmap_Init(&grey);
  // Alignment 1 unpacks any source depth into one byte a pixel with rows pitch bytes apart, so the
  // loop can index row[x]; grey is freed on failure too.
  if (FT_Bitmap_Convert(library, &face->glyph->bitmap, &grey, 1) != 0) {
    FT_Bitmap_Done(library, &grey);
    return std::nullopt;
  }
  BitmapGlyph glyph;
  glyph.ascent = face->glyph->bitmap_top;
  glyph.columns = static_cast<int>(grey.width);
  glyph.rows = static_cast<int>(grey.rows);
  glyph.lit.resize(static_cast<size_t>(glyph.columns) * static_cast<size_t>(glyph.rows));
  // A pixel is lit from half the levels: with 2 levels a 1 is lit; with 256, 128 is lit and 127 is
  // not. A num_grays of zero is treated as two.
  const int levels = grey.num_grays > 0 ? grey.num_grays : 2;
  for (int y = 0; y < glyph.rows; ++y) {
    const unsigned char* row = grey.buffer + static_cast<ptrdiff_t>(y) * grey.pitch;
    for (int x = 0; x < glyph.columns; ++x) {
      glyph.lit[static_cast<size_t>(y) * static_cast<size_t>(glyph.columns) +
                static_cast<size_t>(x)] = 2 * row[x] >= levels ? 1 : 0;
    }
  }
  FT_Bitmap_Done(library, &grey);
  return glyph;
}

}  // namespace

Result<BitmapFont> ReadFontSource(const std::filesystem::path& path,
                                  const FontSourceOptions& options) {
  // Only a regular file: a named pipe would keep the tool waiting for a writer.
  Result<InputFile> file = InputFile::Open(path);
  if (!file) return file.error();
  // zlib reads a plain file as it is, so every kind of font may come gzip-compressed.
  std::optional<std::vector<uint8_t>> bytes = ReadGzip(file->Release(), kLargestFontFile);
  if (!bytes) {
    return Error{"cannot be read (a damaged gzip file, no permission, or larger than " +
                 std::to_string(kLargestFontFile >> 20) + " MiB)"};
  }

  FT_Library raw_library = nullptr;
  if (FT_Init_FreeType(&raw_library) != 0) {
    return Error{"FreeType cannot start"};
  }
  Library library(raw_library);
  FT_Face raw_face = nullptr;
  // An empty buffer is refused before FreeType sees it; face index 0 is the first face in the
  // file.
  if (bytes->empty() ||
      FT_New_Memory_Face(library.get(), bytes->data(), static_cast<FT_Long>(bytes->size()), 0,
                         &raw_face) != 0) {
    return Error{"not a font (BDF, PCF, TrueType or OpenType) that FreeType can read"};
  }
  Face face(raw_face);
  // Must come before the ascender and descender are read, as face->size holds the metrics of the
  // selected size.
  if (Result<void> selected = SelectSize(face.get(), options); !selected) return selected.error();
  // Without a Unicode map the first listed map is used, and codes are then looked up in that map's
  // own encoding.
  if (FT_Select_Charmap(face.get(), FT_ENCODING_UNICODE) != 0) {
    if (face->num_charmaps < 1 || FT_Set_Charmap(face.get(), face->charmaps[0]) != 0) {
      return Error{"the font has no character map"};
    }
  }

  BitmapFont font;
  // Either name may be null; when both are present they are joined with a space.
  font.name = face->family_name != nullptr ? face->family_name : "";
  if (face->style_name != nullptr) font.name += std::string(" ") + face->style_name;
  font.scalable = FT_IS_SCALABLE(face.get());
  for (int i = 0; i < face->num_fixed_sizes; ++i) {
    font.sizes.push_back(Pixels(face->available_sizes[i].y_ppem));
  }
  // Both are 26.6 values of the selected size; the descender is negative below the baseline, so it
  // is negated to give a positive descent.
  font.ascent = Pixels(face->size->metrics.ascender);
  font.descent = -Pixels(face->size->metrics.descender);
  // The space code is skipped. A code the map lacks (index 0) leaves its entry as it was, and a
  // glyph that fails to draw is stored as an empty optional.
  for (int code = options.first; code <= options.last; ++code) {
    if (code == kSpaceCode) continue;
    const FT_UInt index = FT_Get_Char_Index(face.get(), static_cast<FT_ULong>(code));
    if (index == 0) continue;
    font.glyphs[static_cast<size_t>(code)] = ReadGlyph(library.get(), face.get(), index);
  }
  return font;
}

}  // namespace vortelle::tools
