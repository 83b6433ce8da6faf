#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vortelle::platform {

// Which display hardware the emulated PC has. The video BIOS answers the detection services
// according to it, so every branch of the show's adapter detection can be exercised.
enum class AdapterKind { Vga, VgaMono, Ega, EgaMono, Cga, Hercules, HerculesWithDriver };

// The names the command line gives the kinds: vga, vga-mono, ega, ega-mono, cga, hercules,
// hercules-with-driver.
std::optional<AdapterKind> AdapterKindFromName(std::string_view name);
std::string_view AdapterKindName(AdapterKind kind);
// Every name, in the order above.
std::vector<std::string> AdapterKindNames();

// The detection services of interrupt 10h and the BIOS data the detection reads.
class VideoBios {
 public:
  explicit VideoBios(AdapterKind kind) : kind_(kind) {}
  AdapterKind Kind() const { return kind_; }

  struct Registers {
    uint8_t al = 0, ah = 0, bl = 0, bh = 0, cl = 0, ch = 0, dl = 0, dh = 0;
  };
  // INT 10h AX=1A00h (display combination), AH=12h BL=10h (EGA information) and AH=EFh
  // (resident Hercules graphics driver). Other services leave the registers as they are.
  void Interrupt10(Registers& regs) const;

  // Byte 0040:0063, the low byte of the active CRT controller's port: B4h monochrome, D4h colour.
  uint8_t CrtPortLowByte() const;
  // Port 3BAh, the monochrome CRT status; bit 7 toggles with vertical retrace on a Hercules card.
  uint8_t ReadPort3BA();

 private:
  AdapterKind kind_;
  uint32_t status_reads_ = 0;
};

}  // namespace vortelle::platform
