// vortelle-pcx: pictures for shows, and back.
//
// Turns a picture (PNG, JPEG, GIF, BMP, WebP, ...) into one the player shows as it is meant: 640 x
// 350 pixels in the 16 fixed colours of the display, written as a 16-colour four-plane PCX. The
// player ignores a file's own palette, so the colours must be these from the start. The picture
// is scaled in linear light to the 4:3 screen (fitted whole, cropped to fill, or stretched) and
// mapped to the palette by error diffusion, ordered dithering or plain nearest colours.
//
// The player holds a picture file of at most 65,533 bytes, and full error diffusion of a
// photograph leaves the run-length encoding little to work with (some 110,000 bytes). The
// default diffusion (lib/fitted_dither.hpp) knows what each colour change costs in bytes and
// spends the slot's bytes where they show, so every picture fits. Floyd-Steinberg (--dither fs)
// that does not fit is replaced by it, with a warning; ordered dithering that does not fit is
// weakened step by step until it does; nearest colours that do not fit are refused.
//
// With --to-png it goes the other way: a show's PCX file is decoded by the player's own decoder,
// as SEND draws it on a freshly set display, and the screen is written as a PNG: 640 x 350 in the
// 16 colours, or with --aspect 4:3 at 640 x 480 as the monitor shows it.

#include <png.h>

#include <sys/stat.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

#include "hosts/headless/headless_host.hpp"
#include "hosts/output_file.hpp"
#include "hosts/screenshot.hpp"
#include "images/image_slots.hpp"
#include "images/pcx_decoder.hpp"
#include "images/pcx_writer.hpp"
#include "lib/fitted_dither.hpp"
#include "lib/input_file.hpp"
#include "lib/messages.hpp"
#include "lib/picture.hpp"
#include "platform/graphics_registers.hpp"
#include "platform/machine.hpp"
#include "platform/palette.hpp"

namespace {

namespace fs = std::filesystem;
using vortelle::tools::Dithering;
using vortelle::tools::Framing;

constexpr auto kLargestSlotFile = static_cast<size_t>(vortelle::images::kLargestSlotFile);
// Strengths of ordered dithering tried, in per cent, until the file fits.
constexpr std::array<int, 7> kDitherStrengths = {100, 80, 60, 45, 30, 15, 0};
constexpr int kScreenWidth = vortelle::images::kLargestPcxWidth;
constexpr int kScreenHeight = vortelle::images::kLargestPcxHeight;
constexpr int kMonitorHeight = 480;  // the screen's rows on a 4:3 monitor 640 pixels wide
using vortelle::tools::kExitFailure;
using vortelle::tools::kExitUsage;

const vortelle::tools::Messages messages("vortelle-pcx");

int Fail(const std::string& message) { return messages.Fail(message); }
void Warn(const std::string& message) { messages.Warn(message); }
int UsageError(const std::string& message) { return messages.UsageError(message); }

std::string Bytes(size_t count) { return std::to_string(count) + " bytes"; }

// Ordered dithering, weakened step by step until the file fits; nearest colours, as they are.
vortelle::platform::Result<std::vector<uint8_t>> Weakened(
    const vortelle::tools::LinearImage& scaled, const vortelle::tools::Placement& placement,
    Dithering dithering) {
  std::vector<uint8_t> pcx;
  for (int percent : kDitherStrengths) {
    if (dithering == Dithering::None && percent != 0) continue;
    const vortelle::images::ColourPicture screen = vortelle::tools::PictureOnScreen(
        scaled, placement, dithering, static_cast<float>(percent) / 100);
    auto encoded = vortelle::images::EncodePcx(screen);
    if (!encoded) return encoded.error();
    pcx = std::move(*encoded);
    if (pcx.size() <= kLargestSlotFile) {
      if (percent != 100 && dithering != Dithering::None) {
        Warn("ordered dithering weakened to " + std::to_string(percent) +
             "% so that the file fits the player's " + std::to_string(kLargestSlotFile) +
             "-byte limit (without --dither the picture keeps its full dithering)");
      }
      return pcx;
    }
  }
  return vortelle::platform::Error{
      "the picture needs " + Bytes(pcx.size()) + " " +
      (dithering == Dithering::None ? "in its nearest colours" : "even without dithering") +
      "; the player loads at most " + std::to_string(kLargestSlotFile) +
      " (without --dither the picture is fitted to that)"};
}

vortelle::platform::Result<std::vector<uint8_t>> Encode(const vortelle::tools::LinearImage& scaled,
                                                        const vortelle::tools::Placement& placement,
                                                        Dithering dithering) {
  if (dithering == Dithering::FloydSteinberg) {
    auto plain = vortelle::images::EncodePcx(
        vortelle::tools::PictureOnScreen(scaled, placement, dithering, 1.0f));
    if (!plain || plain->size() <= kLargestSlotFile) return plain;
    Warn("Floyd-Steinberg diffusion needs " + Bytes(plain->size()) + ", more than the " +
         std::to_string(kLargestSlotFile) +
         " a show loads: written with the diffusion fitted to that instead");
  } else if (dithering != Dithering::Fitted) {
    return Weakened(scaled, placement, dithering);
  }
  auto fitted = vortelle::tools::FitPicture(scaled, placement, kLargestSlotFile);
  if (!fitted) return fitted.error();
  return std::move(fitted->pcx);
}

int ToPcx(const fs::path& in_path, const fs::path& out_path, Framing framing, Dithering dithering) {
  auto picture = vortelle::tools::ReadPicture(in_path);
  if (!picture) return Fail("cannot read " + in_path.string() + ": " + picture.error().message);
  const vortelle::tools::Placement placement =
      vortelle::tools::PlacePicture(picture->width, picture->height, framing);
  const vortelle::tools::LinearImage scaled = vortelle::tools::ScalePicture(*picture, placement);
  auto pcx = Encode(scaled, placement, dithering);
  if (!pcx) return Fail(pcx.error().message);
  if (auto written = vortelle::hosts::WriteFileSafely(out_path, *pcx); !written) {
    return Fail(written.error().message);
  }
  return 0;
}

// The screen as a 4:3 monitor shows it, 640 x 480: every row repeated once or twice, as the
// player's 4:3 recordings do, in true colour (viewers ignore a PNG's pixel aspect).
vortelle::platform::Result<std::vector<uint8_t>> MonitorPng(const std::vector<uint8_t>& page) {
  std::vector<uint8_t> rgb;
  rgb.reserve(static_cast<size_t>(kScreenWidth) * kMonitorHeight * 3);
  for (int y = 0; y < kMonitorHeight; ++y) {
    const int row = (2 * y + 1) * kScreenHeight / (2 * kMonitorHeight);
    for (int x = 0; x < kScreenWidth; ++x) {
      const auto& p = vortelle::platform::kPalette[page[static_cast<size_t>(row) * kScreenWidth +
                                                        static_cast<size_t>(x)]];
      rgb.insert(rgb.end(), {p.r, p.g, p.b});
    }
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kScreenWidth;
  image.height = kMonitorHeight;
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  if (!png_image_write_get_memory_size(image, size, 0, rgb.data(), 0, nullptr)) {
    return vortelle::platform::Error{image.message};
  }
  std::vector<uint8_t> png(size);
  if (!png_image_write_to_memory(&image, png.data(), &size, 0, rgb.data(), 0, nullptr)) {
    return vortelle::platform::Error{image.message};
  }
  png.resize(size);
  return png;
}

int ToPng(const fs::path& in_path, const fs::path& out_path, bool four_by_three) {
  auto in = vortelle::tools::InputFile::Open(in_path);
  if (!in) return Fail("cannot read " + in_path.string() + ": " + in.error().message);
  auto size = in->Size();
  if (!size) return Fail("cannot read " + in_path.string() + ": " + size.error().message);
  if (*size > kLargestSlotFile) {
    return Fail(in_path.string() + " is " + std::to_string(*size) +
                " bytes; the player loads at most " + std::to_string(kLargestSlotFile) +
                ", so no show shows it");
  }
  auto file = in->ReadAll(kLargestSlotFile);
  if (!file) return Fail("cannot read " + in_path.string() + ": " + file.error().message);
  // A PCX file starts with its maker's byte, 0Ah, in a header of 128 bytes.
  if (file->size() < 128 || (*file)[0] != 0x0A) {
    return Fail(in_path.string() + " is not a PCX picture");
  }

  // The slot holds the file in whole 16-bit words and two more, zero past the file's end; the
  // decoder may read into them, as it does in a show.
  std::vector<uint8_t> slot((file->size() / 2 + 2) * 2, 0);
  std::copy(file->begin(), file->end(), slot.begin());
  if (slot[2] != 1) {
    Warn("the encoding byte is not 1: the player draws nothing for this file");
  } else if (slot[3] != 1 || slot[65] != 4) {
    Warn("not a 16-colour four-plane picture: written as the player draws it");
  }

  vortelle::hosts::HeadlessHost host;
  vortelle::platform::MachineOptions options;
  options.speed = vortelle::platform::Speed::Max;
  vortelle::platform::Machine machine(host, options);
  machine.SetBiosVideoMode(vortelle::platform::BiosVideoMode::Graphics640x350);
  vortelle::images::DecodePcx(machine.video(), slot, vortelle::platform::kBackPage);
  vortelle::platform::ResetGraphicsController(machine.video());

  if (four_by_three) {
    auto png = MonitorPng(machine.video().PageColours(vortelle::platform::kBackPage));
    if (!png) return Fail("cannot encode the PNG: " + png.error().message);
    if (auto written = vortelle::hosts::WriteFileSafely(out_path, *png); !written) {
      return Fail(written.error().message);
    }
    return 0;
  }
  // The page as the player's screenshots write it.
  if (auto written =
          vortelle::hosts::WritePagePng(machine.video(), vortelle::platform::kBackPage, out_path);
      !written) {
    return Fail(written.error().message);
  }
  return 0;
}

// Whether a name ends in the extension of a picture format other than PCX.
bool NamesAnotherFormat(const fs::path& path) {
  std::string extension = path.extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* other : {".png", ".jpg", ".jpeg", ".gif", ".bmp", ".webp"}) {
    if (extension == other) return true;
  }
  return false;
}

constexpr const char* kFooter =
    "IN may be a PNG, JPEG, GIF, BMP, WebP, PCX or PNM picture of at most 50 million pixels\n"
    "(the size its header states is checked before anything is decoded).\n"
    "A picture not of the screen's 4:3 shape is fitted whole with black bars (--fit, the\n"
    "default), cropped to cover the screen (--fill) or stretched (--stretch). A picture of\n"
    "640 x 350 pixels, or of that shape, is taken as made for the display's tall pixels and\n"
    "fills the screen as it is. Transparent parts go over black.\n"
    "A show loads a picture of at most 65,533 bytes. Dithering: fitted (the default) is\n"
    "error diffusion in linear light that weighs each colour change against the bytes it\n"
    "costs, so that every picture fits with its colours kept; fs is plain Floyd-Steinberg\n"
    "diffusion, replaced by fitted with a warning when it does not fit; ordered an 8 x 8\n"
    "Bayer pattern, weakened with a warning until it fits; none the nearest colours, refused\n"
    "when they do not fit.\n"
    "--to-png decodes a show's picture with the player's own decoder and writes the screen\n"
    "that SEND draws, 640 x 350 in the 16 colours; with --aspect 4:3, 640 x 480 as a 4:3\n"
    "monitor shows it (every row once or twice), since viewers ignore a PNG's pixel shape.\n"
    "Outputs are replaced only once complete.\n"
    "Exit status: 0 done, 1 a file could not be read or written, 2 a wrong option.";

int Main(int argc, char** argv) {
  CLI::App cli{
      "Turns a picture into a 640 x 350, 16-colour PCX picture for a show, or with --to-png a\n"
      "show's PCX picture into a PNG.\n\n"
      "  vortelle-pcx [--fit | --fill | --stretch] [--dither fitted|fs|ordered|none] IN OUT.PCX\n"
      "  vortelle-pcx --to-png [--aspect square|4:3] IN.PCX OUT.png\n",
      "vortelle-pcx"};
  cli.footer(kFooter);
  fs::path in_path;
  fs::path out_path;
  cli.add_option("IN", in_path, "The picture to read")->required()->type_name("");
  cli.add_option("OUT", out_path, "The PCX picture to write (PNG with --to-png)")
      ->required()
      ->type_name("");
  bool fit = false;
  bool fill = false;
  bool stretch = false;
  CLI::Option* fit_flag = cli.add_flag("--fit", fit, "Fit a picture of another shape whole");
  CLI::Option* fill_flag = cli.add_flag("--fill", fill, "Crop it to cover the screen");
  CLI::Option* stretch_flag = cli.add_flag("--stretch", stretch, "Stretch it to the screen");
  std::string dither = "fitted";
  CLI::Option* dither_option =
      cli.add_option("--dither", dither, "How to mix the 16 colours (default fitted)")
          ->type_name("fitted|fs|ordered|none")
          ->check(CLI::IsMember({"fitted", "fs", "ordered", "none"}).description(""));
  bool to_png = false;
  cli.add_flag("--to-png", to_png, "Decode the show picture IN into the PNG OUT");
  std::string aspect = "square";
  CLI::Option* aspect_option =
      cli.add_option("--aspect", aspect, "With --to-png: the PNG's pixels (default square)")
          ->type_name("square|4:3")
          ->check(CLI::IsMember({"square", "4:3"}).description(""));

  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::fputs(cli.help().c_str(), stdout);
    return 0;
  } catch (const CLI::ParseError& error) {
    return UsageError(error.what());
  }

  // Writing OUT replaces the file it names (or the file a link there names): never IN itself,
  // under whatever name, link or hard link.
  struct stat in_file {};
  struct stat out_file {};
  if (::stat(in_path.c_str(), &in_file) == 0 && ::stat(out_path.c_str(), &out_file) == 0 &&
      in_file.st_dev == out_file.st_dev && in_file.st_ino == out_file.st_ino) {
    return UsageError(out_path.string() + " is the file " + in_path.string() +
                      ": writing it would replace the picture it is made from");
  }
  if (fit_flag->count() + fill_flag->count() + stretch_flag->count() > 1) {
    return UsageError("--fit, --fill and --stretch exclude each other");
  }
  if (to_png) {
    if (*fit_flag || *fill_flag || *stretch_flag || *dither_option) {
      return UsageError("--to-png takes no other option but --aspect");
    }
    return ToPng(in_path, out_path, aspect == "4:3");
  }
  if (*aspect_option) return UsageError("--aspect goes with --to-png");
  if (NamesAnotherFormat(out_path)) {
    return UsageError(out_path.string() +
                      ": the tool writes a PCX picture; name it NAME.PCX (--to-png turns a PCX "
                      "picture into a PNG)");
  }
  const Framing framing = fill ? Framing::Fill : stretch ? Framing::Stretch : Framing::Fit;
  const Dithering dithering = dither == "ordered" ? Dithering::Ordered
                              : dither == "none"  ? Dithering::None
                              : dither == "fs"    ? Dithering::FloydSteinberg
                                                  : Dithering::Fitted;
  return ToPcx(in_path, out_path, framing, dithering);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Main(argc, argv);
  } catch (const std::exception& failure) {
    // Out of memory, above all: a clear message rather than an abort.
    std::fprintf(stderr, "vortelle-pcx: %s\n", failure.what());
    return kExitFailure;
  }
}
