#include "platform/video_bios.hpp"

#include <array>
#include <utility>

namespace vortelle::platform {

namespace {
constexpr std::array<std::pair<std::string_view, AdapterKind>, 7> kNames = {{
    {"vga", AdapterKind::Vga},
    {"vga-mono", AdapterKind::VgaMono},
    {"ega", AdapterKind::Ega},
    {"ega-mono", AdapterKind::EgaMono},
    {"cga", AdapterKind::Cga},
    {"hercules", AdapterKind::Hercules},
    {"hercules-with-driver", AdapterKind::HerculesWithDriver},
}};

bool IsVga(AdapterKind kind) { return kind == AdapterKind::Vga || kind == AdapterKind::VgaMono; }
bool IsHercules(AdapterKind kind) {
  return kind == AdapterKind::Hercules || kind == AdapterKind::HerculesWithDriver;
}
}  // namespace

std::optional<AdapterKind> AdapterKindFromName(std::string_view name) {
  for (const auto& [text, kind] : kNames) {
    if (text == name) return kind;
  }
  return std::nullopt;
}

std::vector<std::string> AdapterKindNames() {
  std::vector<std::string> names;
  for (const auto& [text, kind] : kNames) names.emplace_back(text);
  return names;
}

std::string_view AdapterKindName(AdapterKind kind) {
  for (const auto& [text, k] : kNames) {
    if (k == kind) return text;
  }
  return "vga";
}

void VideoBios::Interrupt10(Registers& regs) const {
  if (regs.ah == 0x1A && regs.al == 0x00) {
    // Display combination: only a VGA BIOS knows this service.
    if (IsVga(kind_)) {
      regs.al = 0x1A;
      regs.bl = kind_ == AdapterKind::Vga ? 8 : 7;  // active display: colour or mono analogue
      regs.bh = 0;
    }
  } else if (regs.ah == 0x12 && regs.bl == 0x10) {
    // EGA information: BH 0 colour / 1 mono, BL memory size (3 = 256 KiB), CL switch settings.
    if (IsVga(kind_) || kind_ == AdapterKind::Ega || kind_ == AdapterKind::EgaMono) {
      bool mono = kind_ == AdapterKind::VgaMono || kind_ == AdapterKind::EgaMono;
      regs.bh = mono ? 1 : 0;
      regs.bl = 3;
      regs.ch = 0;
      regs.cl = mono ? 0x0B : 0x09;
    }
  } else if (regs.ah == 0xEF) {
    // The resident Hercules graphics driver answers by changing DL.
    if (kind_ == AdapterKind::HerculesWithDriver) regs.dl = 0x02;
  }
}

uint8_t VideoBios::CrtPortLowByte() const {
  switch (kind_) {
    case AdapterKind::VgaMono:
    case AdapterKind::EgaMono:
    case AdapterKind::Hercules:
    case AdapterKind::HerculesWithDriver:
      return 0xB4;
    default:
      return 0xD4;
  }
}

uint8_t VideoBios::ReadPort3BA() {
  ++status_reads_;
  if (IsHercules(kind_)) {
    // Vertical retrace comes round every few hundred reads.
    return (status_reads_ / 256) % 2 ? 0x80 : 0x00;
  }
  return 0xFF;  // no monochrome card: the port floats
}

}  // namespace vortelle::platform
