// vortelle-gfn: stroke fonts for shows.
//
// Builds a GFN stroke font from a bitmap font (BDF or PCF, gzip-compressed or not, as the X11
// fonts Debian ships) or from a TrueType or OpenType font drawn at a pixel size, all read with
// FreeType. Each glyph's lit pixels become horizontal and vertical bars, merged where they
// touch, so that the player's bold, italic and sizes work on the font as on the default one.
//
// With --specimen it draws a sheet of every character of a GFN font at sizes 1 to 4, upright
// and italic, bold and not, with the player's own text drawing.

#include <CLI/CLI.hpp>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "hosts/output_file.hpp"
#include "hosts/screenshot.hpp"
#include "lib/font_source.hpp"
#include "lib/messages.hpp"
#include "lib/specimen.hpp"
#include "lib/stroke_font.hpp"

namespace {

namespace fs = std::filesystem;
using vortelle::tools::kFirstGfnCode;
using vortelle::tools::kLastGfnCode;

using vortelle::tools::kExitFailure;
using vortelle::tools::kExitUsage;
// The largest --size is the side of the glyph grid: CheckSize refuses anything above it, and
// BoldHint searches no further than it.
constexpr int kLargestSize = vortelle::tools::kGlyphGrid;

// The one Messages object that the three helpers below forward to, so every failure, warning and
// usage error of the tool goes out through it.
const vortelle::tools::Messages messages("vortelle-gfn");

// Fail and UsageError give back the exit status that Build, Specimen and Main return at once; Warn
// gives back nothing, so work goes on after a warning.
int Fail(const std::string& message) { return messages.Fail(message); }
void Warn(const std::string& message) { messages.Warn(message); }
int UsageError(const std::string& message) { return messages.UsageError(message); }

// A character given on the command line: itself, or its code in decimal.
std::optional<int> ParseCharacter(const std::string& text) {
  // Starting at -1 means text that is neither one character nor one to three digits fails the
  // range check below and gives nullopt.
  int code = -1;
  if (text.size() == 1) {
    // A single character is taken as itself, even a digit: "7" gives its character code, not 7.
    code = static_cast<unsigned char>(text[0]);
  } else if (!text.empty() && text.size() <= 3 &&
             text.find_first_not_of("0123456789") == std::string::npos) {
    // At most three digits, so stoi cannot overflow; "126" gives 126, while "999" gives 999 and is
    // then refused by the range check.
    code = std::stoi(text);
  }
  if (code < kFirstGfnCode || code > kLastGfnCode) return std::nullopt;
  return code;
}

// Joins the characters themselves with single spaces, so codes 33 and 63 give "! ?"; an empty list
// gives an empty string.
std::string CharacterList(const std::vector<int>& codes) {
  std::string list;
  for (int code : codes) {
    if (!list.empty()) list += ' ';
    list += static_cast<char>(code);
  }
  return list;
}

// size stays empty unless --size was given; the hint helpers then fall back to kDefaultPixelSize.
struct BuildOptions {
  std::optional<int> size;
  int first = kFirstGfnCode;
  int last = kLastGfnCode;
  // When true, OpenDotGaps is skipped, both in Build and in BoldFilled's count.
  bool exact = false;
  bool four_by_three = true;  // for a scalable font
};

// Whether every glyph of the font at this size fits the grid.
bool FitsTheGrid(const fs::path& source, const BuildOptions& options, int size) {
  // Each call reads and draws the font from the file again at the given size, so FitHint may read
  // it once for each size it tries.
  auto font = vortelle::tools::ReadFontSource(
      source, {size, options.first, options.last, options.four_by_three});
  // A font that cannot be read at this size counts as not fitting.
  return font &&
         vortelle::tools::PlaceGlyphs(*font, options.first, options.last).clipped_codes.empty();
}

// The glyphs of the font at this size whose counters bold fills; nothing when it cannot be read.
std::optional<int> BoldFilled(const fs::path& source, const BuildOptions& options, int size) {
  auto font = vortelle::tools::ReadFontSource(
      source, {size, options.first, options.last, options.four_by_three});
  // Both an unreadable font and a size that clips some glyph give nullopt, so BoldHint never
  // suggests a size where glyphs would be cut.
  if (!font) return std::nullopt;
  vortelle::tools::PlacedGlyphs placed =
      vortelle::tools::PlaceGlyphs(*font, options.first, options.last);
  if (!placed.clipped_codes.empty()) return std::nullopt;
  int count = 0;
  for (auto& grid : placed.grids) {
    // Dots are moved apart before counting, as Build does, so the count matches what Build would
    // report at that size.
    if (!options.exact) vortelle::tools::OpenDotGaps(grid);
    count += vortelle::tools::BoldFillsACounter(grid) ? 1 : 0;
  }
  return count;
}

// Where bold fills counters: the smallest larger size of a scalable font where it fills none and
// every glyph fits the grid.
std::string BoldHint(const fs::path& source, const vortelle::tools::BitmapFont& font,
                     const BuildOptions& options) {
  // Only a scalable font can be drawn again at another size, so a bitmap font gets no hint.
  if (!font.scalable) return "";
  const int size = options.size.value_or(vortelle::tools::kDefaultPixelSize);
  // Tries upward from the current size: at size 12 it tries 13, 14 and so on, stopping at the
  // first with a count of 0; nullopt never equals 0, so unreadable or clipped sizes are passed
  // over.
  for (int larger = size + 1; larger <= kLargestSize; ++larger) {
    if (BoldFilled(source, options, larger) == 0) {
      return " (at --size " + std::to_string(larger) + " it fills none)";
    }
  }
  return "";
}

// What to do about glyphs cut to the grid: the size that fits, where there is one.
std::string FitHint(const fs::path& source, const vortelle::tools::BitmapFont& font,
                    const BuildOptions& options) {
  const int size = options.size.value_or(vortelle::tools::kDefaultPixelSize);
  // For a scalable font it tries downward, so the first size that fits is the largest smaller one:
  // at 14, if 13 clips and 12 fits, the hint names 12.
  if (font.scalable) {
    for (int smaller = size - 1; smaller >= 1; --smaller) {
      if (FitsTheGrid(source, options, smaller)) {
        return " (--size " + std::to_string(smaller) + " fits every glyph)";
      }
    }
    return "";
  }
  std::string fitting;
  // For a bitmap font it names every smaller size the font has that fits, in the order of
  // font.sizes, joined with " or ".
  for (int other : font.sizes) {
    if (other < size && FitsTheGrid(source, options, other)) {
      fitting += (fitting.empty() ? "" : " or ") + std::to_string(other);
    }
  }
  if (!fitting.empty()) return " (--size " + fitting + " fits every glyph)";
  // When no smaller size fits, the message depends on whether the font has other sizes at all.
  return font.sizes.size() > 1 ? " (no size of this font fits every glyph)"
                               : " (the font has this one size; the fewest pixels were cut)";
}

int Build(const fs::path& source, const fs::path& out_path, const BuildOptions& options) {
  vortelle::platform::Result<vortelle::tools::BitmapFont> font = vortelle::tools::ReadFontSource(
      source, {options.size, options.first, options.last, options.four_by_three});
  if (!font) return Fail(source.string() + ": " + font.error().message);

  std::vector<int> missing;
  int present = 0;
  // The space is skipped both here and in stroking, so it never counts as missing and its record
  // stays empty.
  for (int code = options.first; code <= options.last; ++code) {
    if (code == vortelle::tools::kSpaceCode) continue;
    // glyphs is indexed by character code; first and last come from ParseCharacter or the
    // defaults, so code stays within the GFN range.
    if (font->glyphs[static_cast<size_t>(code)]) {
      ++present;
    } else {
      missing.push_back(code);
    }
  }
  // A font with none of the requested characters would give an empty file, so it is refused rather
  // than written.
  if (present == 0) {
    return Fail(source.string() + ": the font has none of the characters asked for");
  }
  if (!missing.empty()) {
    Warn(source.string() + " has no glyph for " + CharacterList(missing) + " (left empty)");
  }

  vortelle::tools::PlacedGlyphs placed =
      vortelle::tools::PlaceGlyphs(*font, options.first, options.last);
  // FitHint reads the font again only when something was cut, so a font that fits costs one read.
  if (!placed.clipped_codes.empty()) {
    Warn("cut to the 16 x 16 glyph grid: " + CharacterList(placed.clipped_codes) +
         FitHint(source, *font, options));
  }

  // Indexed by code; codes outside first to last, the space, and glyphs of too many strokes keep
  // empty vectors, which become empty records.
  std::array<std::vector<vortelle::tools::Bar>, kLastGfnCode + 1> strokes;
  std::vector<int> opened;
  std::vector<int> clogged;
  std::vector<int> too_many;
  for (int code = options.first; code <= options.last; ++code) {
    if (code == vortelle::tools::kSpaceCode) continue;
    auto& grid = placed.grids[static_cast<size_t>(code)];
    // OpenDotGaps changes the grid in place and says whether it moved anything; it must run before
    // BoldFillsACounter and CoverWithBars so that both see the moved dots.
    if (!options.exact && vortelle::tools::OpenDotGaps(grid)) opened.push_back(code);
    if (vortelle::tools::BoldFillsACounter(grid)) clogged.push_back(code);
    std::vector<vortelle::tools::Bar> bars = vortelle::tools::CoverWithBars(grid);
    // A glyph over the stroke limit is left empty instead of failing the whole font, which is what
    // lets EncodeGfn's value() below be taken unchecked.
    if (bars.size() > static_cast<size_t>(vortelle::tools::kMostStrokes)) {
      too_many.push_back(code);
      continue;
    }
    strokes[static_cast<size_t>(code)] = std::move(bars);
  }
  if (!too_many.empty()) {
    Warn("more than " + std::to_string(vortelle::tools::kMostStrokes) +
         " strokes, which a GFN glyph cannot hold: " + CharacterList(too_many) + " (left empty)");
  }

  // Glyphs of too many strokes were left empty above, so the encoding cannot fail here.
  // An outline font's file says which screen its glyphs were drawn for; the specimen shows it.
  const char* note = !font->scalable         ? ""
                     : options.four_by_three ? vortelle::tools::kFourByThreeNote
                                             : vortelle::tools::kSquareNote;
  const std::vector<uint8_t> gfn = vortelle::tools::EncodeGfn(strokes, note).value();
  if (auto written = vortelle::hosts::WriteFileSafely(out_path, gfn); !written) {
    return Fail(written.error().message);
  }
  // The record length is taken from the strokes actually kept, after glyphs of too many strokes
  // were emptied.
  std::printf("wrote %s from %s%s: baseline under row %d, 96 records of %d bytes\n",
              out_path.string().c_str(), font->name.c_str(),
              !font->scalable         ? ""
              : options.four_by_three ? ", drawn for the 4:3 screen"
                                      : ", drawn with square pixels",
              placed.baseline_row - 1, vortelle::tools::GfnRecordLength(strokes));
  // These notes go to standard output, not through Warn; BoldHint reads the font again at larger
  // sizes only when some counter is filled.
  if (!clogged.empty()) {
    std::printf("bold at size 1 fills the counters of %s%s\n", CharacterList(clogged).c_str(),
                BoldHint(source, *font, options).c_str());
  }
  if (!opened.empty()) {
    std::printf(
        "dots moved a row apart so that bold does not join them: %s (--exact keeps "
        "them)\n",
        CharacterList(opened).c_str());
  }
  return 0;
}

// Draws the sheet, encodes it as a PNG and writes it; each step's failure returns Fail's status
// before anything is written.
int Specimen(const fs::path& font, const fs::path& sheet_path) {
  auto sheet = vortelle::tools::DrawSpecimen(font);
  if (!sheet) return Fail(font.string() + ": " + sheet.error().message);
  auto png = vortelle::hosts::EncodeColoursPng(sheet->colours.data(), sheet->width, sheet->height);
  if (!png) return Fail("cannot encode the sheet: " + png.error().message);
  if (auto written = vortelle::hosts::WriteFileSafely(sheet_path, *png); !written) {
    return Fail(written.error().message);
  }
  return 0;
}

// --size's check: the GFN grid bounds it.
std::string CheckSize(const std::string& text) {
  // lexical_cast fails on text that is not a whole integer, such as "12px"; an empty return tells
  // CLI11 the value is valid, and any other text is its error message.
  int value = 0;
  if (!CLI::detail::lexical_cast(text, value) || value < 1 || value > kLargestSize) {
    return "1 to " + std::to_string(kLargestSize) +
           ": a GFN glyph is drawn on a 16 x 16 grid, so no larger size fits";
  }
  return "";
}

constexpr const char* kFooter =
    "A glyph is at most 16 x 16 pixels. The baseline goes so that the font's line starts at\n"
    "the top of the cell (moved if the glyphs would not fit), and each glyph's leftmost pixel\n"
    "into the first column; what does not fit is cut off, with a warning. Characters the font\n"
    "lacks are left empty, with a warning; so are those outside --first to --last, without.\n"
    "A scalable font is drawn at 12 rows to the em unless --size says otherwise; a bitmap\n"
    "font of several sizes needs --size. --size goes up to 16, the height of the GFN glyph\n"
    "grid (a point is stored in four bits a direction), since no larger size fits it.\n"
    "The screen's pixels are tall: 640 x 350 fill a 4:3 monitor. A scalable font is drawn\n"
    "for that (--aspect 4:3, the default), its glyphs 480/350 times as wide as with square\n"
    "pixels, so that letters keep their shape on the monitor; --aspect square draws them as\n"
    "for square pixels. A bitmap font keeps its pixels. C is a character or its code, 32 to\n"
    "126.\n"
    "By default a dot one blank row from the rest of its letter (i, j, !, ?) is moved a row\n"
    "further away, as bold text would join them; --exact keeps every bitmap as it is.\n"
    "Glyphs whose counters bold fills at size 1 are named, with the size that keeps them.\n"
    "The specimen sheet shows every character at sizes 1 to 4, upright, bold, italic and\n"
    "italic bold, drawn by the player's own text drawing with the spacing of a show.\n"
    "Outputs are replaced only once complete.\n"
    "Exit status: 0 done, 1 a file could not be read or written, 2 a wrong option.";

// Parses the command line, checks which options go together, then hands over to Specimen or Build.
int Main(int argc, char** argv) {
  CLI::App cli{
      "Builds a GFN stroke font for shows from a bitmap font (BDF or PCF, gzipped or not) or a\n"
      "TrueType or OpenType font, or draws a specimen sheet of a GFN font.\n\n"
      "  vortelle-gfn [--size PX] [--aspect 4:3|square] [--first C] [--last C] [--exact] FONT "
      "OUT.GFN\n"
      "  vortelle-gfn --specimen FONT.GFN SHEET.png\n",
      "vortelle-gfn"};
  cli.footer(kFooter);
  fs::path in_path;
  fs::path out_path;
  cli.add_option("FONT", in_path, "The font to read (GFN with --specimen)")
      ->required()
      ->type_name("");
  cli.add_option("OUT", out_path, "The GFN font to write (PNG with --specimen)")
      ->required()
      ->type_name("");
  // size is read only when --size was given, so its 0 never reaches BuildOptions.
  int size = 0;
  CLI::Option* size_option = cli.add_option("--size", size,
                                            "Rows to the em, or a bitmap font's size (1 to " +
                                                std::to_string(kLargestSize) + ")")
                                 ->type_name("PX")
                                 ->check(CLI::Validator(CheckSize, ""));
  std::string aspect = "4:3";
  CLI::Option* aspect_option =
      cli.add_option("--aspect", aspect, "The pixels a scalable font is drawn for (default 4:3)")
          ->type_name("4:3|square")
          ->check(CLI::IsMember({"4:3", "square"}).description(""));
  std::string first_text;
  std::string last_text;
  CLI::Option* first_option =
      cli.add_option("--first", first_text, "The first character to build (default 32)")
          ->type_name("C");
  CLI::Option* last_option =
      cli.add_option("--last", last_text, "The last character to build (default 126)")
          ->type_name("C");
  bool exact = false;
  CLI::Option* exact_flag =
      cli.add_flag("--exact", exact, "Keep every bitmap as it is: no dots moved");
  bool specimen = false;
  cli.add_flag("--specimen", specimen, "Draw a specimen sheet of the GFN font FONT into OUT");

  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::fputs(cli.help().c_str(), stdout);
    return 0;
  } catch (const CLI::ParseError& error) {
    // Any other parse error, such as a value CheckSize or IsMember refused, exits as a usage
    // error.
    return UsageError(error.what());
  }

  if (specimen) {
    // An option tests true once given on the command line, so --specimen refuses even --aspect
    // 4:3, though it is the default.
    if (*size_option || *first_option || *last_option || *exact_flag || *aspect_option) {
      return UsageError("--specimen takes no other option");
    }
    return Specimen(in_path, out_path);
  }

  BuildOptions options;
  // Without --size, options.size stays empty and the font reader chooses.
  if (*size_option) options.size = size;
  options.exact = exact;
  // IsMember lets through only "4:3" or "square", so anything but "4:3" is square.
  options.four_by_three = aspect == "4:3";
  if (*first_option) {
    std::optional<int> code = ParseCharacter(first_text);
    if (!code) return UsageError("--first: a character from space to ~, or its code 32 to 126");
    options.first = *code;
  }
  if (*last_option) {
    std::optional<int> code = ParseCharacter(last_text);
    if (!code) return UsageError("--last: a character from space to ~, or its code 32 to 126");
    options.last = *code;
  }
  // Checked once both ends are parsed: --first z --last a is refused, while equal ends build a
  // single character.
  if (options.first > options.last) return UsageError("--first comes after --last");
  return Build(in_path, out_path, options);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Main(argc, argv);
  } catch (const std::exception& failure) {
    // Out of memory, above all: a clear message rather than an abort.
    std::fprintf(stderr, "vortelle-gfn: %s\n", failure.what());
    // An exception that escapes Main exits with the failure status, the same as a file that could
    // not be read or written.
    return kExitFailure;
  }
}
