#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "check/diagnostic.hpp"
#include "platform/machine.hpp"
#include "show/screen_state.hpp"
#include "show/show_settings.hpp"

namespace vortelle::check {

// Receives the findings in the order of the script's lines, with the line as written.
using DiagnosticHandler = std::function<void(const Diagnostic&, std::string_view raw_line)>;

// The settings the checker keeps after a command line, as the interpreter would keep them: for
// tests that hold the two to each other. After KALID the text position is the figure's, which
// the checker does not follow, until a placement word sets it again.
struct CheckedLine {
  int64_t line = 0;
  const show::ScreenState& screen;
  const show::ShowSettings& settings;
  bool x_known = true;
  bool y_known = true;
};
using LineHandler = std::function<void(const CheckedLine&)>;

// Reads the show that `command_tail` names, as start-up and the interpreter would (the same
// name rules, the same reading of every line, the same picture slots, memory and font), and
// reports every mistake it can find without playing it. Returns the script's path as found, for
// messages; the script name itself when it cannot be opened.
std::string CheckShow(platform::Machine& machine, std::string_view command_tail,
                      const DiagnosticHandler& report, const LineHandler& after_line = {});

}  // namespace vortelle::check
