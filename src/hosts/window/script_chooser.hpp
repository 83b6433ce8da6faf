#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "hosts/window/window_host.hpp"
#include "platform/machine.hpp"
#include "platform/result.hpp"

namespace vortelle::hosts {

// A list to choose one item from, drawn on a machine's 80 x 25 text screen and answered with
// the host's keys and mouse: the arrow keys, Home, End, PgUp and PgDn move the bar, Enter
// chooses; the pointer moves the bar over an item and a click of the left button chooses it.
// Esc, the right button, closing the window or Ctrl+Q choose nothing. The machine is the
// chooser's own, not a show's: the list is the host's, never part of a show.
std::optional<size_t> RunChooser(platform::Machine& machine, const std::string& heading,
                                 const std::vector<std::string>& items);

// Opens a window as a show's would open (its size, aspect and full screen, its title naming the
// show) and lets the viewer choose one of `items` there; the window closes before this returns.
// Fails as WindowHost::Open fails when no window can be opened.
platform::Result<std::optional<size_t>> ChooseInWindow(const WindowOptions& options,
                                                       const std::string& heading,
                                                       const std::vector<std::string>& items);

}  // namespace vortelle::hosts
