// Generates src/platform/rom_font.cpp, the 8 x 14 character set of the 640 x 350 mode, from
// console fonts of Debian's console-setup-linux package.
//
// The fonts used are the "Fixed" 8 x 14 console fonts, which console-setup builds from the
// public-domain X11 misc-fixed 7x14 bitmaps. Each font carries a Unicode table; every one of the
// 256 codes of code page 437 is looked up in the fonts in the order given, and the first font
// that has the character supplies its glyph. A code that no font has gets a hollow box.
//
// Usage: make_rom_font OUTPUT.cpp [FONT.psf.gz ...]
// Without fonts it reads the three that together cover the whole code page:
//   /usr/share/consolefonts/FullGreek-Fixed14.psf.gz (double-line box drawing, most letters)
//   /usr/share/consolefonts/Uni2-Fixed14.psf.gz (the accented letters FullGreek lacks)
//   /usr/share/consolefonts/FullCyrAsia-Fixed14.psf.gz (the symbols of codes 1 to 31)

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "gzip_file.hpp"
#include "platform/result.hpp"

namespace {

constexpr int kHeight = 14;
using Glyph = std::array<uint8_t, kHeight>;

// The character each code of code page 437 shows, codes 0 to 31 and 127 included.
constexpr std::array<uint32_t, 256> kCodePage437 = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2,
    0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0,
    0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Stand-ins for characters some fonts draw under a neighbouring code point.
const std::map<uint32_t, uint32_t> kAlternates = {
    {0x25BA, 0x25B6},  // black right-pointing pointer -> triangle
    {0x25C4, 0x25C0},  // black left-pointing pointer -> triangle
};

struct Font {
  std::string name;
  std::vector<Glyph> glyphs;
  std::map<uint32_t, size_t> index;  // code point -> glyph
};

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// Reads one UTF-8 sequence at `pos`; returns 0 for a malformed one.
uint32_t DecodeUtf8(const std::vector<uint8_t>& b, size_t& pos) {
  uint8_t lead = b[pos++];
  int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
  uint32_t value = extra == 0 ? lead : lead & (0x3F >> extra);
  for (int i = 0; i < extra; ++i) {
    if (pos >= b.size()) return 0;
    value = (value << 6) | (b[pos++] & 0x3F);
  }
  return value;
}

// PSF version 1 and 2 console fonts, 8 pixels wide and 14 high, with a Unicode table.
vortelle::platform::Result<Font> LoadPsf(const std::string& path) {
  using vortelle::platform::Error;
  std::optional<std::vector<uint8_t>> file = vortelle::tools::ReadGzip(path);
  if (!file) return Error{"cannot read " + path};
  const std::vector<uint8_t>& b = *file;
  Font font;
  font.name = path.substr(path.find_last_of('/') + 1);
  size_t count = 0;
  size_t glyph_bytes = 0;
  size_t pos = 0;
  bool utf8_table = false;
  if (b.size() >= 4 && b[0] == 0x36 && b[1] == 0x04) {
    if ((b[2] & 0x02) == 0) {
      return Error{path + " has no Unicode table"};
    }
    count = (b[2] & 0x01) ? 512 : 256;
    glyph_bytes = b[3];
    pos = 4;
  } else if (b.size() >= 32 && Le32(b, 0) == 0x864AB572u) {
    if ((Le32(b, 12) & 1) == 0) {
      return Error{path + " has no Unicode table"};
    }
    count = Le32(b, 16);
    glyph_bytes = Le32(b, 20);
    if (Le32(b, 24) != kHeight || Le32(b, 28) != 8) {
      return Error{path + " is not an 8 x 14 font"};
    }
    pos = Le32(b, 8);
    utf8_table = true;
  } else {
    return Error{path + " is not a PSF console font"};
  }
  if (glyph_bytes != kHeight || pos + count * glyph_bytes > b.size()) {
    return Error{path + " is not an 8 x 14 font"};
  }
  for (size_t i = 0; i < count; ++i) {
    Glyph glyph{};
    for (int line = 0; line < kHeight; ++line) glyph[line] = b[pos + i * glyph_bytes + line];
    font.glyphs.push_back(glyph);
  }
  pos += count * glyph_bytes;

  // Each glyph's entry lists single code points, then optional sequences after a separator
  // (FFFEh / FEh), and ends with FFFFh / FFh. Only the single code points name a character.
  for (size_t i = 0; i < count && pos < b.size(); ++i) {
    bool in_sequence = false;
    while (pos < b.size()) {
      uint32_t value = 0;
      if (utf8_table) {
        if (b[pos] == 0xFF) {
          ++pos;
          break;
        }
        if (b[pos] == 0xFE) {
          ++pos;
          in_sequence = true;
          continue;
        }
        value = DecodeUtf8(b, pos);
      } else {
        if (pos + 1 >= b.size()) break;
        value = b[pos] | (b[pos + 1] << 8);
        pos += 2;
        if (value == 0xFFFF) break;
        if (value == 0xFFFE) {
          in_sequence = true;
          continue;
        }
      }
      if (!in_sequence) font.index.emplace(value, i);
    }
  }
  return font;
}

// The stand-in for a missing character: a box outline, clearly not a letter.
constexpr Glyph kHollowBox = {0x00, 0x00, 0x7E, 0x42, 0x42, 0x42, 0x42,
                              0x42, 0x42, 0x42, 0x7E, 0x00, 0x00, 0x00};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: make_rom_font OUTPUT.cpp [FONT.psf.gz ...]\n";
    return 2;
  }
  std::vector<std::string> paths(argv + 2, argv + argc);
  if (paths.empty()) {
    paths = {"/usr/share/consolefonts/FullGreek-Fixed14.psf.gz",
             "/usr/share/consolefonts/Uni2-Fixed14.psf.gz",
             "/usr/share/consolefonts/FullCyrAsia-Fixed14.psf.gz"};
  }
  std::vector<Font> fonts;
  for (const std::string& path : paths) {
    vortelle::platform::Result<Font> font = LoadPsf(path);
    if (!font) {
      std::cerr << "make_rom_font: " << font.error().message << "\n";
      return 1;
    }
    fonts.push_back(std::move(*font));
  }

  std::array<Glyph, 256> table{};
  std::vector<int> substituted;
  for (int code = 0; code < 256; ++code) {
    uint32_t wanted = kCodePage437[code];
    // NUL, the space and the no-break space are blank in every font.
    if (wanted == 0x0000 || wanted == 0x0020 || wanted == 0x00A0) continue;
    std::optional<Glyph> found;
    for (int attempt = 0; attempt < 2 && !found; ++attempt) {
      uint32_t look_for = wanted;
      if (attempt == 1) {
        auto alternate = kAlternates.find(wanted);
        if (alternate == kAlternates.end()) break;
        look_for = alternate->second;
      }
      for (const Font& font : fonts) {
        auto it = font.index.find(look_for);
        if (it != font.index.end()) {
          found = font.glyphs[it->second];
          break;
        }
      }
    }
    if (!found) {
      substituted.push_back(code);
      found = kHollowBox;
    }
    table[code] = *found;
  }

  std::ofstream out(argv[1]);
  out << "// Generated by tools/make_rom_font.cpp; do not edit by hand.\n"
         "//\n"
         "// The 8 x 14 character set in code page 437 order, taken through their Unicode tables\n"
         "// from these console fonts of Debian's console-setup-linux package:\n";
  for (const Font& font : fonts) out << "//   " << font.name << "\n";
  out << "// console-setup builds its Fixed fonts from the X11 misc-fixed 7x14 bitmaps, which are\n"
         "// in the public domain (see /usr/share/doc/console-setup-linux/copyright.fonts.gz:\n"
         "// \"All console fonts are public domain by nature\").\n";
  if (substituted.empty()) {
    out << "// Every code was found in the fonts.\n";
  } else {
    out << "// Codes no font has, drawn as a hollow box:";
    for (int code : substituted) {
      char text[8];
      std::snprintf(text, sizeof text, " %02Xh", code);
      out << text;
    }
    out << "\n";
  }
  out << "\n#include \"platform/rom_font.hpp\"\n\nnamespace vortelle::platform {\n\n"
         "const std::array<uint8_t, 256 * kRomFontHeight>& RomFont8x14() {\n"
         "  static const std::array<uint8_t, 256 * kRomFontHeight> kFont = {\n";
  for (int code = 0; code < 256; ++code) {
    out << "      ";
    for (int line = 0; line < kHeight; ++line) {
      char text[8];
      std::snprintf(text, sizeof text, "0x%02X,", table[code][line]);
      out << text << (line + 1 < kHeight ? " " : "");
    }
    char text[16];
    std::snprintf(text, sizeof text, "  // %02Xh", code);
    out << text << "\n";
  }
  out << "  };\n  return kFont;\n}\n\n}  // namespace vortelle::platform\n";
  if (!out) {
    std::cerr << "make_rom_font: cannot write " << argv[1] << "\n";
    return 1;
  }
  std::cout << "wrote " << argv[1] << " (" << substituted.size() << " codes substituted)\n";
  return 0;
}
