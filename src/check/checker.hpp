#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "check/diagnostic.hpp"
#include "platform/machine.hpp"

namespace vortelle::check {

// Receives the findings in the order of the script's lines, with the line as written.
using DiagnosticHandler = std::function<void(const Diagnostic&, std::string_view raw_line)>;

// Reads the show that `command_tail` names, as start-up and the interpreter would (the same
// name rules, the same reading of every line, the same picture slots, memory and font), and
// reports every mistake it can find without playing it. Returns the script's path as found, for
// messages; the script name itself when it cannot be opened.
std::string CheckShow(platform::Machine& machine, std::string_view command_tail,
                      const DiagnosticHandler& report);

}  // namespace vortelle::check
