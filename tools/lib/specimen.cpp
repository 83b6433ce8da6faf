#include "lib/specimen.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <sstream>
#include <string_view>

#include "gfx/primitives.hpp"
#include "hosts/headless/headless_host.hpp"
#include "lib/input_file.hpp"
#include "lib/stroke_font.hpp"
#include "platform/machine.hpp"
#include "platform/rom_font.hpp"
#include "show/screen_state.hpp"
#include "show/show_errors.hpp"
#include "text/gfn_font.hpp"
#include "text/proportional_text.hpp"
#include "text/rom_text.hpp"

namespace vortelle::tools {

namespace {

using platform::kScreenHeight;
using platform::kScreenWidth;
using show::ScreenWord;

constexpr int16_t kPaper = 15;
constexpr int16_t kInk = 0;
constexpr uint16_t kLabelColours = kPaper << 8 | 1;  // blue on the paper
constexpr int16_t kRuleColour = 7;
// The spacing start-up loads the default font with (it becomes the space's width), and the one
// a show draws with after the splash screen.
constexpr int16_t kLoadSpacing = 3;
constexpr int16_t kShowSpacing = 4;
constexpr int kItalicAngle = 45;
constexpr int kUprightAngle = 90;
constexpr int kRightMargin = 8;
constexpr int kLabelHeight = platform::kRomFontHeight;

struct Style {
  const char* name;
  bool bold;
  bool italic;
};
constexpr std::array<Style, 4> kStyles = {{
    {"upright", false, false},
    {"bold", true, false},
    {"italic", false, true},
    {"italic bold", true, true},
}};

class Sheet {
 public:
  explicit Sheet(platform::Machine& machine) : machine_(machine) {}

  // Clears the page, lets `draw` draw into its top `rows` rows, and adds those rows to the sheet.
  template <typename Draw>
  void Band(int rows, Draw draw) {
    gfx::FillBox(machine_.video(), 0, 0, kScreenWidth - 1, kScreenHeight - 1, kPaper);
    draw();
    const std::vector<uint8_t> page = machine_.video().PageColours(platform::kFrontPage);
    colours_.insert(colours_.end(), page.begin(),
                    page.begin() + static_cast<ptrdiff_t>(rows) * kScreenWidth);
    height_ += rows;
  }

  images::ColourPicture Take() { return {kScreenWidth, height_, std::move(colours_)}; }

 private:
  platform::Machine& machine_;
  std::vector<uint8_t> colours_;
  int height_ = 0;
};

// The characters of a size broken into lines that fit the screen, the same lines for every style.
std::vector<std::string> BreakLines(const show::ScreenState& screen, const text::FontTable& fonts,
                                    int left, int size) {
  std::vector<std::string> lines(1);
  for (int code = '!'; code <= '~'; ++code) {
    std::string longer = lines.back() + static_cast<char>(code);
    if (!lines.back().empty() &&
        left + text::MeasureText(screen, fonts, longer) * size > kScreenWidth - kRightMargin) {
      lines.emplace_back(1, static_cast<char>(code));
    } else {
      lines.back() = std::move(longer);
    }
  }
  return lines;
}

bool IsGfnName(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return extension == ".GFN" && !path.stem().empty();
}

}  // namespace

platform::Result<images::ColourPicture> DrawSpecimen(const std::filesystem::path& font) {
  if (!IsGfnName(font)) {
    return platform::Error{"the player loads fonts only from files named NAME.GFN"};
  }
  // Read first as a tool reads its input (a named pipe is refused, not waited on), for the note
  // of the pixels the glyphs were drawn for.
  constexpr uint64_t kLargestGfn = 96u * 32767u;
  auto bytes = ReadInputFile(font, kLargestGfn);
  if (!bytes) return bytes.error();
  const std::string note = GfnNote(*bytes);
  const std::string drawn_for = note == kFourByThreeNote ? "glyphs drawn for the 4:3 screen"
                                : note == kSquareNote    ? "glyphs drawn for square pixels"
                                                         : "";
  hosts::HeadlessHost host;
  std::ostringstream out;
  std::ostringstream err;
  platform::MachineOptions options;
  options.speed = platform::Speed::Max;
  options.directory = font.has_parent_path() ? font.parent_path() : std::filesystem::path(".");
  options.out = &out;
  options.err = &err;
  platform::Machine machine(host, options);
  machine.SetBiosVideoMode(platform::BiosVideoMode::Graphics640x350);

  show::ScreenState screen;
  screen[ScreenWord::FontCount] = 1;
  screen[ScreenWord::SlantAngle] = kUprightAngle;
  screen[ScreenWord::CharSpacing] = kLoadSpacing;
  text::FontTable fonts;
  fonts.slots.resize(1);
  text::SelectFont(screen, 1);
  try {
    text::LoadFont(machine, screen, fonts, font.stem().string());
  } catch (const show::FatalError& failure) {
    return platform::Error{"the player does not load it: " + failure.message()};
  }
  text::SetCharSpacing(screen, kShowSpacing);

  Sheet sheet(machine);
  sheet.Band((drawn_for.empty() ? 2 : 3) * kLabelHeight + 8, [&] {
    text::PrintRomText(machine, 1, 2, font.filename().string(), kPaper << 8 | kInk);
    if (!drawn_for.empty()) text::PrintRomText(machine, 3, 2, drawn_for, kLabelColours);
    text::PrintRomText(machine, 2, 2,
                       "as a show draws it: sizes 1 to 4, upright and italic, bold and not",
                       kLabelColours);
  });
  for (int size = 1; size <= 4; ++size) {
    // Italic text leans right by shifting each row left, up to 15 rows' worth at the top.
    const int left = 8 + static_cast<int>(std::ceil(11.0 * size));
    const std::vector<std::string> lines = BreakLines(screen, fonts, left, size);
    sheet.Band(6, [&] { gfx::FillBox(machine.video(), 0, 2, kScreenWidth - 1, 2, kRuleColour); });
    for (const Style& style : kStyles) {
      sheet.Band(kLabelHeight + 4, [&] {
        text::PrintRomText(machine, 1, 2, "Size " + std::to_string(size) + ", " + style.name,
                           kLabelColours);
      });
      screen[ScreenWord::BoldOn] = style.bold ? -1 : 0;
      screen[ScreenWord::SlantAngle] =
          static_cast<int16_t>(style.italic ? kItalicAngle : kUprightAngle);
      for (const std::string& line : lines) {
        // A glyph reaches 15 rows down scaled, and bold adds a third of the size and a pixel.
        sheet.Band(16 * size + 4, [&] {
          text::DrawText(machine, screen, fonts, static_cast<int16_t>(left), 1, line, kInk,
                         static_cast<double>(size));
        });
      }
    }
  }
  sheet.Band(8, [] {});
  return sheet.Take();
}

}  // namespace vortelle::tools
