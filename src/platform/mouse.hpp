#pragma once

#include <algorithm>
#include <cstdint>

namespace vortelle::platform {

inline constexpr uint16_t kMouseLeft = 1;
inline constexpr uint16_t kMouseRight = 2;
inline constexpr uint16_t kMouseMiddle = 4;

// The mouse driver behind interrupt 33h, in the coordinates it reports in mode 10h (640 x 350).
// The program side is the driver services; the host side moves the pointer and the buttons.
class Mouse {
 public:
  explicit Mouse(bool installed) : installed_(installed) {}

  bool Installed() const { return installed_; }

  // Service 0: reset. FFFFh when a driver is installed; the pointer is hidden and centred.
  uint16_t Reset() {
    if (!installed_) return 0;
    hide_level_ = -1;
    x_ = 320;
    y_ = 175;
    return 0xFFFF;
  }
  // Service 1: show pointer (the driver keeps a counter; the pointer shows at level 0).
  void Show() {
    if (installed_ && hide_level_ < 0) ++hide_level_;
  }
  // Service 2: hide pointer.
  void Hide() {
    if (installed_) --hide_level_;
  }
  // Service 3: position and buttons.
  struct State {
    int16_t x = 0;
    int16_t y = 0;
    uint16_t buttons = 0;
  };
  State GetState() const {
    if (!installed_) return {};
    return {x_, y_, static_cast<uint16_t>(buttons_ & 7)};
  }
  // Service 4: move the pointer.
  void SetPosition(int16_t x, int16_t y) {
    if (!installed_) return;
    x_ = std::clamp<int16_t>(x, 0, 639);
    y_ = std::clamp<int16_t>(y, 0, 349);
    ++position_sets_;
  }

  // Host side.
  bool PointerVisible() const { return installed_ && hide_level_ >= 0; }
  void HostMove(int16_t x, int16_t y) {
    x_ = std::clamp<int16_t>(x, 0, 639);
    y_ = std::clamp<int16_t>(y, 0, 349);
  }
  void HostSetButtons(uint16_t buttons) { buttons_ = buttons; }
  uint16_t HostButtons() const { return buttons_; }
  // Counts MouseSetPosition calls, so a host can warp the real pointer after one.
  uint64_t PositionSets() const { return position_sets_; }

 private:
  bool installed_ = true;
  int hide_level_ = -1;
  int16_t x_ = 320;
  int16_t y_ = 175;
  uint16_t buttons_ = 0;
  uint64_t position_sets_ = 0;
};

}  // namespace vortelle::platform
