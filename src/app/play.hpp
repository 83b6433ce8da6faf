#pragma once

#include <ostream>

#include "app/command_line.hpp"
#include "app/exit.hpp"

namespace vortelle::app {

// Plays the show as the options say: in the window, headless or into a recording, with its log
// and screenshots. The show's own text goes to `out` and `err`, and so do the program's notes
// after the show. Returns the exit code: the show's, or 1 when an output could not be written.
// An Exit, before the show starts, when it cannot: its script or font missing, an output that
// cannot be written, a recording or a window that cannot be made.
Outcome<int> PlayShow(const AppOptions& options, std::ostream& out, std::ostream& err);

}  // namespace vortelle::app
