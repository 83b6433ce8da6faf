// vortelle-pcx: pictures for shows, and back.
//
// Turns a picture (PNG, JPEG, GIF, BMP, WebP, ...) into one the player shows as it is meant: 640 x
// 350 pixels in the 16 fixed colours of the display, written as a 16-colour four-plane PCX. The
// player ignores a file's own palette, so the colours must be these from the start. The picture
// is scaled in linear light to the 4:3 screen (fitted whole, cropped to fill, or stretched) and
// mapped to the palette with Floyd-Steinberg error diffusion, ordered dithering or plain nearest
// colours, in sRGB values.
//
// The player holds a picture file of at most 65,533 bytes, and full error diffusion of a
// photograph leaves the run-length encoding little to work with (some 110,000 bytes). When the
// file would be too large, the dithering is weakened step by step, down to plain nearest
// colours, until it fits; the tool says so. A picture that does not fit even then is refused.
//
// With --to-png it goes the other way: a show's PCX file is decoded by the player's own decoder,
// as SEND draws it on a freshly set display, and the screen is written as a PNG.

#include <sys/stat.h>

#include <CLI/CLI.hpp>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "hosts/headless/headless_host.hpp"
#include "hosts/output_file.hpp"
#include "hosts/screenshot.hpp"
#include "images/image_slots.hpp"
#include "images/pcx_decoder.hpp"
#include "images/pcx_writer.hpp"
#include "lib/messages.hpp"
#include "lib/picture.hpp"
#include "platform/graphics_registers.hpp"
#include "platform/machine.hpp"

namespace {

namespace fs = std::filesystem;
using vortelle::tools::Dithering;
using vortelle::tools::Framing;

constexpr auto kLargestSlotFile = static_cast<size_t>(vortelle::images::kLargestSlotFile);
// Dithering strengths tried, in per cent, until the file fits.
constexpr std::array<int, 7> kDitherStrengths = {100, 80, 60, 45, 30, 15, 0};
using vortelle::tools::kExitFailure;
using vortelle::tools::kExitUsage;

const vortelle::tools::Messages messages("vortelle-pcx");

int Fail(const std::string& message) { return messages.Fail(message); }
void Warn(const std::string& message) { messages.Warn(message); }
int UsageError(const std::string& message) { return messages.UsageError(message); }

int ToPcx(const fs::path& in_path, const fs::path& out_path, Framing framing, Dithering dithering) {
  auto picture = vortelle::tools::ReadPicture(in_path);
  if (!picture) return Fail("cannot read " + in_path.string() + ": " + picture.error().message);
  const vortelle::tools::Placement placement =
      vortelle::tools::PlacePicture(picture->width, picture->height, framing);
  const vortelle::tools::LinearImage scaled = vortelle::tools::ScalePicture(*picture, placement);

  std::vector<uint8_t> pcx;
  for (int percent : kDitherStrengths) {
    if (dithering == Dithering::None && percent != 0) continue;
    const vortelle::images::ColourPicture screen = vortelle::tools::PictureOnScreen(
        scaled, placement, dithering, static_cast<float>(percent) / 100);
    auto encoded = vortelle::images::EncodePcx(screen);
    if (!encoded) return Fail("cannot encode the picture: " + encoded.error().message);
    pcx = std::move(*encoded);
    if (pcx.size() <= kLargestSlotFile) {
      if (percent != 100 && dithering != Dithering::None) {
        Warn("dithering weakened to " + std::to_string(percent) +
             "% so that the file fits the player's " + std::to_string(kLargestSlotFile) +
             "-byte limit");
      }
      break;
    }
  }
  if (pcx.size() > kLargestSlotFile) {
    return Fail("the picture needs " + std::to_string(pcx.size()) +
                " bytes even without dithering; the player loads at most " +
                std::to_string(kLargestSlotFile) + " (try a picture with larger plain areas)");
  }
  if (auto written = vortelle::hosts::WriteFileSafely(out_path, pcx); !written) {
    return Fail(written.error().message);
  }
  return 0;
}

int ToPng(const fs::path& in_path, const fs::path& out_path) {
  std::error_code ec;
  if (!fs::is_regular_file(in_path, ec)) {
    return Fail("cannot read " + in_path.string() +
                (fs::exists(in_path, ec) ? ": not a regular file" : ": no such file"));
  }
  const std::uintmax_t size = fs::file_size(in_path, ec);
  if (ec) return Fail("cannot read " + in_path.string() + ": " + ec.message());
  if (size > kLargestSlotFile) {
    return Fail(in_path.string() + " is " + std::to_string(size) +
                " bytes; the player loads at most " + std::to_string(kLargestSlotFile) +
                ", so no show shows it");
  }
  std::ifstream in(in_path, std::ios::binary);
  std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad() || file.size() != size) return Fail("cannot read " + in_path.string());

  // The slot holds the file in whole 16-bit words and two more, zero past the file's end; the
  // decoder may read into them, as it does in a show.
  std::vector<uint8_t> slot((file.size() / 2 + 2) * 2, 0);
  std::copy(file.begin(), file.end(), slot.begin());
  if (slot[2] != 1) {
    Warn("the encoding byte is not 1: the player draws nothing for this file");
  } else if (file.size() < 128 || slot[3] != 1 || slot[65] != 4) {
    Warn("not a 16-colour four-plane picture: written as the player draws it");
  }

  vortelle::hosts::HeadlessHost host;
  vortelle::platform::MachineOptions options;
  options.speed = vortelle::platform::Speed::Max;
  vortelle::platform::Machine machine(host, options);
  machine.SetBiosVideoMode(vortelle::platform::BiosVideoMode::Graphics640x350);
  vortelle::images::DecodePcx(machine.video(), slot, vortelle::platform::kBackPage);
  vortelle::platform::ResetGraphicsController(machine.video());

  // The page as the player's screenshots write it.
  if (auto written =
          vortelle::hosts::WritePagePng(machine.video(), vortelle::platform::kBackPage, out_path);
      !written) {
    return Fail(written.error().message);
  }
  return 0;
}

int Main(int argc, char** argv) {
  CLI::App cli{
      "Turns a picture into a 640 x 350, 16-colour PCX picture for a show, or with --to-png a\n"
      "show's PCX picture into a PNG.\n\n"
      "  vortelle-pcx [--fit | --fill | --stretch] [--dither fs|ordered|none] IN OUT.PCX\n"
      "  vortelle-pcx --to-png IN.PCX OUT.png\n",
      "vortelle-pcx"};
  cli.footer(
      "IN may be a PNG, JPEG, GIF, BMP or WebP picture, or another format SDL2_image reads.\n"
      "A picture not of the screen's 4:3 shape is fitted whole with black bars (--fit, the\n"
      "default), cropped to cover the screen (--fill) or stretched (--stretch). A picture of\n"
      "640 x 350 pixels, or of that shape, is taken as made for the display's tall pixels and\n"
      "fills the screen as it is. Transparent parts go over black.\n"
      "Dithering: fs is Floyd-Steinberg error diffusion (the default), ordered an 8 x 8 Bayer\n"
      "pattern (smaller files for plain areas), none the nearest colours. A show loads a\n"
      "picture of at most 65,533 bytes; the dithering is weakened, with a warning, until the\n"
      "file fits, and a picture that does not fit even without it is refused.\n"
      "--to-png decodes a show's picture with the player's own decoder and writes the screen\n"
      "that SEND draws, 640 x 350 in the 16 colours.\n"
      "Outputs are replaced only once complete.\n"
      "Exit status: 0 done, 1 a file could not be read or written, 2 a wrong option.");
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
  std::string dither = "fs";
  CLI::Option* dither_option =
      cli.add_option("--dither", dither, "How to mix the 16 colours (default fs)")
          ->type_name("fs|ordered|none")
          ->check(CLI::IsMember({"fs", "ordered", "none"}).description(""));
  bool to_png = false;
  cli.add_flag("--to-png", to_png, "Decode the show picture IN into the PNG OUT");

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
      return UsageError("--to-png takes no other option");
    }
    return ToPng(in_path, out_path);
  }
  const Framing framing = fill ? Framing::Fill : stretch ? Framing::Stretch : Framing::Fit;
  const Dithering dithering = dither == "ordered" ? Dithering::Ordered
                              : dither == "none"  ? Dithering::None
                                                  : Dithering::FloydSteinberg;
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
