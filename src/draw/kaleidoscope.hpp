#pragma once

#include <cstdint>

#include "platform/machine.hpp"
#include "runner/show_settings.hpp"

namespace vortelle::draw {

// KALID n: reseeds the generator with n and draws the figure; leaves TextX/TextY at a1/b1.
void DrawKaleidoscope(platform::Machine& machine, runner::ShowSettings& settings, int16_t n);

}  // namespace vortelle::draw
