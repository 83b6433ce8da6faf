#pragma once

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>

#include "platform/clock.hpp"
#include "platform/console.hpp"
#include "platform/dos.hpp"
#include "platform/host.hpp"
#include "platform/keyboard.hpp"
#include "platform/mouse.hpp"
#include "platform/random.hpp"
#include "platform/speed.hpp"
#include "platform/video_adapter.hpp"
#include "platform/video_bios.hpp"

namespace vortelle::platform {

enum class DisplayMode { Text80x25, Graphics640x350 };

// The modes the program selects through INT 10h AH=00h, by their BIOS numbers.
enum class BiosVideoMode : uint8_t {
  Text80x25 = 0x03,        // 80 x 25 colour text
  Graphics640x350 = 0x10,  // 640 x 350, 16 colours
};

struct MachineOptions {
  AdapterKind adapter = AdapterKind::Vga;
  bool mouse_installed = true;
  int64_t free_memory = Dos::kDefaultFreeMemory;
  Speed speed = Speed::Period;
  std::filesystem::path directory = ".";
  // The folder the emulated drive is rooted at (empty: `directory`); it must hold `directory`.
  std::filesystem::path root;
  // A show read into memory, which the drive holds instead (`directory` a folder below its
  // root, `root` unused).
  std::shared_ptr<const MemoryTree> files;
  std::ostream* out = &std::cout;  // where messages for a person go
  std::ostream* err = &std::cerr;  // where failures go
};

// The emulated PC: everything the show programs or asks. It lives for the whole process; the
// random generator's state and the clock live here so that they survive a LOOP restart.
class Machine {
 public:
  Machine(Host& host, const MachineOptions& options = {});
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  VideoAdapter& video() { return video_; }
  const VideoAdapter& video() const { return video_; }
  Clock& clock() { return clock_; }
  const Clock& clock() const { return clock_; }
  Keyboard& keyboard() { return keyboard_; }
  Mouse& mouse() { return mouse_; }
  const Mouse& mouse() const { return mouse_; }
  Dos& dos() { return dos_; }
  Console& console() { return console_; }
  const Console& console() const { return console_; }
  VideoBios& bios() { return bios_; }
  Host& host() { return host_; }

  std::ostream& out() { return *out_; }
  std::ostream& err() { return *err_; }

  // BIOS tick count at 0040:006C. Reading it first charges the drawing done so far.
  uint32_t ReadTicks() {
    ChargeDrawing();
    return clock_.Ticks();
  }
  // One pass of a busy-wait loop: let the host advance or sleep until the next tick or event.
  void Idle(WaitKind kind = WaitKind::Time);

  // INT 10h AH=00h: 10h selects the 640 x 350 graphics mode (display memory cleared, page 0
  // shown), 03h the 80 x 25 colour text mode.
  void SetBiosVideoMode(BiosVideoMode mode);
  DisplayMode Mode() const { return mode_; }
  // Word 0040:0085, the character height of the current mode.
  int CharacterHeight() const { return mode_ == DisplayMode::Graphics640x350 ? 14 : 16; }
  // The interrupt 33h vector's offset word (0000:00CC) is non-zero when a mouse driver is loaded.
  bool MouseVectorSet() const { return mouse_.Installed(); }

  // Drawing cost: routines that work in many small steps add `steps` x step_ns of emulated time;
  // display-memory accesses are charged automatically.
  void SpendSteps(uint32_t steps);
  void ChargeDrawing();
  const SpeedProfile& speed() const { return profile_; }
  void SetSpeed(Speed speed);

  // The one pseudo-random generator. It lives for the whole process.
  Random& random() { return random_; }
  const Random& random() const { return random_; }

 private:
  static void OnSync(void* self) { static_cast<Machine*>(self)->ChargeDrawing(); }
  void ArmSync();

  Host& host_;
  VideoAdapter video_;
  Clock clock_;
  Keyboard keyboard_;
  Mouse mouse_;
  Dos dos_;
  Console console_;
  VideoBios bios_;
  Random random_;
  std::ostream* out_;
  std::ostream* err_;
  DisplayMode mode_ = DisplayMode::Text80x25;
  SpeedProfile profile_;
  uint64_t charged_accesses_ = 0;
  uint64_t pending_ns_ = 0;
};

}  // namespace vortelle::platform
