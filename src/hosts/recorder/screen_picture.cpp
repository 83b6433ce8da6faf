#include "hosts/recorder/screen_picture.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "hosts/frame.hpp"

namespace vortelle::hosts {

namespace {

using platform::kBytesPerRow;

// spread[b] puts bit 7 - i of b into the lowest bit of byte i of a 64-bit word as it lies in
// memory, so that the spread bytes of the four planes, each shifted by its plane number, OR
// together into the colour numbers of eight pixels, leftmost first.
constexpr std::array<uint64_t, 256> MakeSpread() {
  std::array<uint64_t, 256> spread{};
  for (uint32_t b = 0; b < 256; ++b) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) {
      int byte = std::endian::native == std::endian::little ? i : 7 - i;
      if (b & (0x80u >> i)) v |= uint64_t{1} << (8 * byte);
    }
    spread[b] = v;
  }
  return spread;
}
constexpr std::array<uint64_t, 256> kSpread = MakeSpread();

void CellColours(uint32_t cell, uint8_t* out) {
  uint64_t colours = kSpread[cell & 0xFF] | kSpread[(cell >> 8) & 0xFF] << 1 |
                     kSpread[(cell >> 16) & 0xFF] << 2 | kSpread[cell >> 24] << 3;
  std::memcpy(out, &colours, sizeof colours);
}

// The palette colour number of an opaque 0xAARRGGBB palette colour. Every component of the 16
// colours is 00h, 55h, AAh or FFh, so its two top bits tell it apart.
uint8_t ColourNumber(uint32_t argb, const std::array<uint8_t, 64>& by_key) {
  uint32_t key = (argb >> 18 & 0x30) | (argb >> 12 & 0x0C) | (argb >> 6 & 0x03);
  return by_key[key];
}

std::array<uint8_t, 64> MakeColourKeys() {
  std::array<uint8_t, 64> by_key{};
  const std::array<uint32_t, 16>& argb = PaletteArgb();
  for (uint8_t i = 0; i < argb.size(); ++i) {
    uint32_t c = argb[i];
    by_key[(c >> 18 & 0x30) | (c >> 12 & 0x0C) | (c >> 6 & 0x03)] = i;
  }
  return by_key;
}

constexpr PixelRect kWholeScreen{0, 0, ScreenPicture::kWidth, ScreenPicture::kHeight};

}  // namespace

ScreenPicture::ScreenPicture()
    : colours_(static_cast<size_t>(kWidth) * kHeight, 0),
      cells_(static_cast<size_t>(kBytesPerRow) * kHeight, 0) {}

bool ScreenPicture::MayHaveChanged(const platform::Machine& machine) const {
  if (!taken_ || machine.Mode() != mode_) return true;
  if (mode_ == platform::DisplayMode::Graphics640x350) {
    return machine.video().FrontPageWrites() != front_writes_;
  }
  return machine.console().Changes() != console_changes_;
}

PixelRect ScreenPicture::Capture(const platform::Machine& machine) {
  if (!MayHaveChanged(machine)) return {};
  bool first = !taken_;
  bool mode_changed = machine.Mode() != mode_;
  taken_ = true;
  mode_ = machine.Mode();
  front_writes_ = machine.video().FrontPageWrites();
  console_changes_ = machine.console().Changes();
  PixelRect changed;
  if (mode_ == platform::DisplayMode::Graphics640x350) {
    // Coming from the text screen, the copy of display memory says nothing about the colours.
    changed = CapturePage(machine.video(), first || mode_changed);
  } else {
    changed = CaptureText(machine.console());
  }
  return first ? kWholeScreen : changed;
}

PixelRect ScreenPicture::CapturePage(const platform::VideoAdapter& video, bool whole) {
  const uint32_t* page = video.Memory() + platform::PageOffset(platform::kFrontPage);
  int x0 = kWidth, x1 = -1, y0 = -1, y1 = -1;
  for (int y = 0; y < kHeight; ++y) {
    const uint32_t* now = page + static_cast<size_t>(y) * kBytesPerRow;
    uint32_t* was = cells_.data() + static_cast<size_t>(y) * kBytesPerRow;
    if (!whole && std::memcmp(now, was, kBytesPerRow * sizeof(uint32_t)) == 0) continue;
    uint8_t* out = colours_.data() + static_cast<size_t>(y) * kWidth;
    for (int column = 0; column < kBytesPerRow; ++column) {
      uint32_t diff = now[column] ^ was[column];
      if (!whole && diff == 0) continue;
      // The pixels whose colour changed, in any plane; bit 7 is the leftmost.
      uint8_t bits =
          whole ? 0xFF : static_cast<uint8_t>(diff | diff >> 8 | diff >> 16 | diff >> 24);
      if (bits != 0) {
        x0 = std::min(x0, column * 8 + std::countl_zero(bits));
        x1 = std::max(x1, column * 8 + 7 - std::countr_zero(bits));
      }
      CellColours(now[column], out + column * 8);
      was[column] = now[column];
    }
    if (y0 < 0) y0 = y;
    y1 = y;
  }
  if (whole) return kWholeScreen;
  if (y0 < 0 || x1 < 0) return {};
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

PixelRect ScreenPicture::CaptureText(const platform::Console& console) {
  static const std::array<uint8_t, 64> kColourKeys = MakeColourKeys();
  std::vector<uint32_t> argb(static_cast<size_t>(kWidth) * kHeight);
  RenderConsole(console, argb.data(), kWidth);
  int x0 = kWidth, x1 = -1, y0 = -1, y1 = -1;
  for (int y = 0; y < kHeight; ++y) {
    const uint32_t* in = argb.data() + static_cast<size_t>(y) * kWidth;
    uint8_t* out = colours_.data() + static_cast<size_t>(y) * kWidth;
    bool row_changed = false;
    for (int x = 0; x < kWidth; ++x) {
      uint8_t colour = ColourNumber(in[x], kColourKeys);
      if (colour == out[x]) continue;
      out[x] = colour;
      x0 = std::min(x0, x);
      x1 = std::max(x1, x);
      row_changed = true;
    }
    if (!row_changed) continue;
    if (y0 < 0) y0 = y;
    y1 = y;
  }
  if (y0 < 0) return {};
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

}  // namespace vortelle::hosts
