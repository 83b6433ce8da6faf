#pragma once

#include <cstdint>
#include <functional>

#include "platform/machine.hpp"
#include "show/show_settings.hpp"

namespace vortelle::draw {

// KALID n: reseeds the generator with n and draws the figure; leaves TextX/TextY at a1/b1.
void DrawKaleidoscope(platform::Machine& machine, show::ShowSettings& settings, int16_t n);

// The same figure with every line handed to `line` instead of drawn, in drawing order.
using KaleidoscopeLine =
    std::function<void(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour)>;
void DrawKaleidoscope(platform::Machine& machine, show::ShowSettings& settings, int16_t n,
                      const KaleidoscopeLine& line);

}  // namespace vortelle::draw
