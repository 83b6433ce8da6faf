// Any bytes as a font file: loading either succeeds or ends in a fatal error, and drawing every
// printable character with what was loaded stays on the front page. 96 records of 256 bytes hold
// glyphs of 255 points, so run it with -max_len=32768 (scripts/fuzz does).
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz_directory.hpp"
#include "hosts/headless/headless_host.hpp"
#include "platform/machine.hpp"
#include "show/screen_state.hpp"
#include "show/show_errors.hpp"
#include "text/gfn_font.hpp"
#include "text/proportional_text.hpp"

namespace {

using vortelle::show::ScreenWord;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const vortelle::fuzz::FuzzDirectory dir("vortelle-gfn-fuzz");
  dir.Write("X.GFN", data, size);

  vortelle::hosts::HeadlessHost host;
  std::ostringstream out;
  vortelle::platform::MachineOptions options;
  options.speed = vortelle::platform::Speed::Max;
  options.directory = dir.path();
  options.out = &out;
  options.err = &out;
  vortelle::platform::Machine machine(host, options);
  machine.SetBiosVideoMode(vortelle::platform::BiosVideoMode::Graphics640x350);

  vortelle::show::ScreenState screen;
  screen[ScreenWord::FontCount] = 1;
  screen[ScreenWord::CharSpacing] = 3;
  vortelle::text::FontTable fonts;
  fonts.slots.resize(1);
  try {
    vortelle::text::LoadFont(machine, screen, fonts, "X");
  } catch (const vortelle::show::FatalError&) {
    return 0;
  }

  std::string printable;
  for (int c = 31; c <= 127; ++c) printable.push_back(static_cast<char>(c));
  for (int16_t slant : {int16_t{90}, int16_t{45}}) {
    for (int16_t bold : {int16_t{0}, int16_t{-1}}) {
      screen[ScreenWord::SlantAngle] = slant;
      screen[ScreenWord::BoldOn] = bold;
      for (double size : {0.0, 0.4, 1.0, 2.5, 7.0}) {
        vortelle::text::DrawText(machine, screen, fonts, -20, 100, printable, 15, size);
      }
    }
  }
  // Text goes to the front page only: the back page, cleared by the mode set, stays clear.
  const uint32_t* memory = machine.video().Memory();
  for (uint32_t i = vortelle::platform::PageOffset(vortelle::platform::kBackPage);
       i < vortelle::platform::kPlaneBytes; ++i) {
    if (memory[i] != 0) __builtin_trap();
  }
  return 0;
}
