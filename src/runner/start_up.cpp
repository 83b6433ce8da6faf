/*
 * Builds the state of one pass and hands it to the interpreter. StartUp detects the adapter,
 * refuses a Hercules-class adapter that has no answering driver, sets the start values and the
 * 640x350 mode, resets the mouse, loads the default font, shows or skips the title screen, then
 * opens the script and runs it. EnterFontLoadState and EnterScriptState reach two of those states
 * without touching the hardware. EndShow restores text mode before throwing ShowEnded.
 */
#include "runner/start_up.hpp"

#include <array>

#include "platform/text.hpp"
#include "runner/command_settings.hpp"
#include "runner/interpreter.hpp"
#include "runner/splash.hpp"
#include "show/show_errors.hpp"
#include "text/gfn_font.hpp"

namespace vortelle::runner {

namespace {

constexpr uint8_t kMonochromeCrtc = 0xB4;  // low byte of port 3B4h, at 0040:0063
constexpr uint8_t kRetraceBit = 0x80;      // bit 7 of port 3BAh
constexpr int kRetraceReads = 32768;
constexpr uint8_t kDisplayCombination = 0x1A;
constexpr uint8_t kEgaInformation = 0x12;
constexpr uint8_t kEgaInformationQuery = 0x10;
constexpr uint8_t kHerculesDriverQuery = 0xEF;
constexpr uint8_t kDisplayCodeMonoAnalogue = 7;
constexpr uint8_t kDisplayCodeColourAnalogue = 8;
constexpr uint8_t kEgaSwitchBits = 0x06;
constexpr int16_t kVideoModeCode640x350 = 5;
constexpr int16_t kStartTextColour = 15;  // white
constexpr int16_t kStartBackColour = 1;   // blue

// Detection without the stored answer.
uint16_t ProbeAdapter(platform::VideoBios& bios) {
  uint16_t flags = 0;
  // Bit 7 is sampled up to 32768 times. Any change from the first reading sets the Hercules-class
  // bit, which stays set beside whatever the later queries add.
  uint8_t first = bios.ReadPort3BA() & kRetraceBit;
  for (int i = 0; i < kRetraceReads; ++i) {
    if ((bios.ReadPort3BA() & kRetraceBit) != first) {
      flags |= kAdapterHerculesClass;
      break;
    }
  }
  bool mono = bios.CrtPortLowByte() == kMonochromeCrtc;

  platform::VideoBios::Registers regs;
  regs.ah = kDisplayCombination;
  regs.al = 0x00;
  bios.Interrupt10(regs);
  // The answer counts only if al returns the function code. Code 7 or 8 then gives VgaMono
  // whenever the CRT port is the monochrome one.
  if (regs.al == kDisplayCombination) {
    if (regs.bl == kDisplayCodeMonoAnalogue) {
      return flags | (mono ? kAdapterVgaMono : kAdapterCode7Colour);
    }
    if (regs.bl == kDisplayCodeColourAnalogue) {
      return flags | (mono ? kAdapterVgaMono : kAdapterVgaColour);
    }
  }

  regs = {};
  regs.ah = kEgaInformation;
  regs.bl = kEgaInformationQuery;
  bios.Interrupt10(regs);
  // The EGA query was answered if bl changed. Unless both switch bits are set, bh 0 gives
  // EgaColour and any other bh gives EgaMono. With both bits set, a non-zero bh falls through.
  if (regs.bl != kEgaInformationQuery) {
    if ((regs.cl & kEgaSwitchBits) != kEgaSwitchBits) {
      return flags | (regs.bh == 0 ? kAdapterEgaColour : kAdapterEgaMono);
    }
    // Both switch bits set: an EGA on a 200-line display, no tested bit.
    if (regs.bh == 0) return flags;
  }

  if (mono) return flags;
  regs = {};
  regs.ah = kDisplayCombination;
  regs.al = 0x00;
  bios.Interrupt10(regs);
  // This is reached only with a colour CRT port: a second query that leaves al at 0 sets the CGA
  // bit.
  if (regs.al == 0) flags |= kAdapterCga;
  return flags;
}

// The first set bit in the order that start-up tests them.
uint16_t FirstTestedBit(uint16_t flags) {
  // For example, flags holding both the Hercules-class and VgaColour bits give VgaColour.
  // StartUp's driver check therefore runs only when no other tested bit is set.
  constexpr std::array<uint16_t, 7> kOrder = {
      kAdapterCode7Colour, kAdapterVgaColour, kAdapterVgaMono,      kAdapterEgaColour,
      kAdapterEgaMono,     kAdapterCga,       kAdapterHerculesClass};
  for (uint16_t bit : kOrder) {
    if (flags & bit) return bit;
  }
  return 0;
}

}  // namespace

uint16_t DetectAdapter(Show& show) {
  // A zero answer is not kept, so an unrecognised adapter is probed again, retrace loop included,
  // on every call.
  if (show.adapter_flags != 0) return show.adapter_flags;
  show.adapter_flags = ProbeAdapter(show.machine().bios());
  return show.adapter_flags;
}

bool HerculesDriverPresent(platform::Machine& machine) {
  platform::VideoBios::Registers regs;
  regs.ah = kHerculesDriverQuery;
  // dl is primed with FFh; a driver that answers changes it, so an unchanged dl means there is no
  // driver.
  regs.dl = 0xFF;
  machine.bios().Interrupt10(regs);
  return regs.dl != 0xFF;
}

void SetVideoMode(platform::Machine& machine, show::ScreenState& screen) {
  // The show only ever asks for code 5; there is no other mode to select.
  if (screen[show::ScreenWord::VideoMode] != kVideoModeCode640x350) return;
  machine.SetBiosVideoMode(platform::BiosVideoMode::Graphics640x350);
  SetScreenGeometry(screen);
}

void SetScreenGeometry(show::ScreenState& screen) {
  screen[show::ScreenWord::ScreenWidth] = static_cast<int16_t>(platform::kScreenWidth);
  screen[show::ScreenWord::ScreenHeight] = static_cast<int16_t>(platform::kScreenHeight);
}

void SetStartValues(show::ScreenState& screen, show::ShowSettings& settings) {
  screen[show::ScreenWord::VideoMode] = kVideoModeCode640x350;
  screen[show::ScreenWord::BoldOn] = kTrue;
  settings.TextSize = 1.0;
  settings.AtRow = 2;
  settings.AtColumn = 2;
  settings.TextColour = kStartTextColour;
  settings.BackColour = kStartBackColour;
}

void MakeFontTable(show::ScreenState& screen, text::FontTable& fonts) {
  screen[show::ScreenWord::FontCount] = 1;
  fonts.slots.assign(static_cast<size_t>(screen[show::ScreenWord::FontCount]), text::FontSlot{});
}

void EnterFontLoadState(show::ScreenState& screen, show::ShowSettings& settings,
                        text::FontTable& fonts, int16_t mouse_result) {
  // Follows StartUp's order up to the font load, with SetScreenGeometry in place of the mode
  // switch and the caller's mouse result in place of a reset.
  screen[show::ScreenWord::SlantAngle] = kUpright;
  screen[show::ScreenWord::CharSpacing] = kSplashCharSpacing;
  MakeFontTable(screen, fonts);
  SetStartValues(screen, settings);
  SetScreenGeometry(screen);
  settings.MouseOn = mouse_result;
  text::SelectFont(screen, 1);
}

void EnterScriptState(show::ScreenState& screen, show::ShowSettings& settings) {
  SkipSplash(screen, settings);
  text::SetCharSpacing(screen, kScriptCharSpacing);
}

void EndShowScreen(platform::Machine& machine) {
  machine.SetBiosVideoMode(platform::BiosVideoMode::Text80x25);
  platform::Console& console = machine.console();
  console.Clear();
  console.SetColours(7, 0, 0);
  console.Locate(10, 1);
}

void EndShow(platform::Machine& machine, std::string reason, show::ShowEnded::Cause cause) {
  // The text screen is restored before the throw, so whatever catches ShowEnded finds text mode.
  EndShowScreen(machine);
  throw show::ShowEnded{std::move(reason), cause};
}

std::string ScriptNameFromTail(std::string_view tail) {
  // Leading blanks are skipped and the rest upper-cased: " show.spt" gives "SHOW.SPT". An empty or
  // all-blank tail gives kDefaultScriptName.
  size_t first = tail.find_first_not_of(' ');
  if (first == std::string_view::npos) return kDefaultScriptName;
  return platform::AsciiUpper(tail.substr(first));
}

void StartUp(Show& show) {
  platform::Machine& machine = show.machine();
  show::ScreenState& screen = show.screen;
  show::ShowSettings& settings = show.settings;

  // The default font is loaded and the splash screen drawn with a spacing of 3.
  screen[show::ScreenWord::SlantAngle] = kUpright;
  screen[show::ScreenWord::CharSpacing] = kSplashCharSpacing;

  // This check comes before anything is drawn or the mode is set, so a missing driver ends the
  // pass with the screen untouched.
  if (FirstTestedBit(DetectAdapter(show)) == kAdapterHerculesClass &&
      !HerculesDriverPresent(machine)) {
    throw show::HerculesDriverMissing{};
  }

  MakeFontTable(screen, show.fonts);
  SetStartValues(screen, settings);

  // SetStartValues must come first, because it writes the mode code 5 that SetVideoMode requires.
  SetVideoMode(machine, screen);

  int16_t mouse_result = 0;
  MouseReset(machine, show.mouse, mouse_result);
  settings.MouseOn = mouse_result;

  text::SelectFont(screen, 1);
  text::LoadFont(machine, screen, show.fonts, kDefaultFontName);

  if (show.splash) {
    ShowSplash(machine, screen, settings, show.fonts);
  } else {
    SkipSplash(screen, settings);
  }
  text::SetCharSpacing(screen, kScriptCharSpacing);

  show.script_name = ScriptNameFromTail(show.command_tail);
  show.slots.emplace(machine);
  // The script is opened only after the title screen, so a script that cannot be opened ends the
  // show after the splash.
  show.script.emplace(ScriptFile::Open(machine.dos(), show.script_name));
  if (show.warnings && show.script->AtEnd()) {
    show.warnings->Warn(show.script_name + " is empty: the show ends after the splash screen", {});
  }

  if (show.observer) show.observer->ScriptOpened(show);
  RunScript(show);
}

}  // namespace vortelle::runner
