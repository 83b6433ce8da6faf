#include "archive/pictures.hpp"

#include <png.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include "hosts/frame.hpp"
#include "platform/clock.hpp"
#include "platform/rom_font.hpp"
#include "platform/video_adapter.hpp"

namespace vortelle::archive {
namespace {

constexpr int kScreenWidth = platform::kScreenWidth;
constexpr int kScreenHeight = platform::kScreenHeight;
constexpr int kMonitorHeight = 480;
constexpr int kThumbWidth = kScreenWidth / 2;
constexpr int kThumbHeight = kMonitorHeight / 2;
constexpr int kSheetColumns = 3;
constexpr int kGap = 8;
constexpr int kLabelHeight = platform::kRomFontHeight + 4;
constexpr uint8_t kLabelColour = 15;

// The screen row a row of the 4:3 picture shows.
int ScreenRow(int monitor_row) { return monitor_row * kScreenHeight / kMonitorHeight; }

void WriteLabel(ColourPicture& sheet, int x, int y, const std::string& text) {
  const auto& font = platform::RomFont8x14();
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t code = static_cast<uint8_t>(text[i]);
    for (int row = 0; row < platform::kRomFontHeight; ++row) {
      const uint8_t bits = font[code * platform::kRomFontHeight + row];
      for (int bit = 0; bit < 8; ++bit) {
        const int px = x + static_cast<int>(i) * 8 + bit;
        if ((bits & (0x80 >> bit)) && px < sheet.width) {
          sheet.colours[static_cast<size_t>(y + row) * sheet.width + px] = kLabelColour;
        }
      }
    }
  }
}

}  // namespace

ColourPicture FourByThree(const uint8_t* screen) {
  ColourPicture picture{kScreenWidth, kMonitorHeight, {}};
  picture.colours.resize(static_cast<size_t>(kScreenWidth) * kMonitorHeight);
  for (int y = 0; y < kMonitorHeight; ++y) {
    std::memcpy(&picture.colours[static_cast<size_t>(y) * kScreenWidth],
                screen + static_cast<size_t>(ScreenRow(y)) * kScreenWidth, kScreenWidth);
  }
  return picture;
}

ColourPicture ContactSheet(const std::vector<SheetPicture>& pictures) {
  const int count = static_cast<int>(pictures.size());
  const int columns = std::clamp(count, 1, kSheetColumns);
  const int rows = std::max(1, (count + kSheetColumns - 1) / kSheetColumns);
  ColourPicture sheet;
  sheet.width = kGap + columns * (kThumbWidth + kGap);
  sheet.height = kGap + rows * (kThumbHeight + kLabelHeight + kGap);
  sheet.colours.assign(static_cast<size_t>(sheet.width) * sheet.height, 0);
  for (int i = 0; i < count; ++i) {
    const int left = kGap + (i % kSheetColumns) * (kThumbWidth + kGap);
    const int top = kGap + (i / kSheetColumns) * (kThumbHeight + kLabelHeight + kGap);
    for (int y = 0; y < kThumbHeight; ++y) {
      const uint8_t* row =
          pictures[i].screen + static_cast<size_t>(ScreenRow(y * 2)) * kScreenWidth;
      uint8_t* out = &sheet.colours[static_cast<size_t>(top + y) * sheet.width + left];
      for (int x = 0; x < kThumbWidth; ++x) out[x] = row[x * 2];
    }
    WriteLabel(sheet, left, top + kThumbHeight + 2, ShowTime(pictures[i].tick));
  }
  return sheet;
}

std::string ShowTime(uint32_t tick) {
  const double seconds = tick / platform::kTicksPerSecond;
  const int minutes = static_cast<int>(seconds / 60);
  char text[32];
  std::snprintf(text, sizeof text, "%d:%04.1f", minutes, seconds - minutes * 60);
  return text;
}

platform::Result<void> WriteColourPng(const ColourPicture& picture,
                                      const std::filesystem::path& file) {
  const auto fail = [&](const char* why) {
    return platform::Error{"cannot write " + file.string() + ": " + why};
  };
  std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(file.c_str(), "wb"), &std::fclose);
  if (!out) return fail(std::strerror(errno));
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return fail("out of memory");
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return fail("the PNG library failed");
  }
  png_init_io(png, out.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width),
               static_cast<png_uint_32>(picture.height), 4, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::array<png_color, 16> palette{};
  for (size_t i = 0; i < palette.size(); ++i) {
    const uint32_t argb = hosts::PaletteArgb()[i];
    palette[i] = {static_cast<png_byte>(argb >> 16), static_cast<png_byte>(argb >> 8),
                  static_cast<png_byte>(argb)};
  }
  png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  png_write_info(png, info);
  png_set_packing(png);
  for (int y = 0; y < picture.height; ++y) {
    png_write_row(png, &picture.colours[static_cast<size_t>(y) * picture.width]);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  if (std::fflush(out.get()) != 0) return fail(std::strerror(errno));
  return {};
}

}  // namespace vortelle::archive
