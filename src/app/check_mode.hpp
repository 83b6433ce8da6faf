#pragma once

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>

#include "app/command_line.hpp"
#include "check/check_run.hpp"
#include "runner/player.hpp"

namespace vortelle::app {

// vortelle --check: reads the show and reports its mistakes on `out` in the form compilers use,
// then the count of errors and warnings; with --run it also plays the show on the virtual clock
// and reports what only playing finds, and how long the show lasts. Returns the exit code: 1
// when there is an error (or, with --strict, a warning), else 0.
//
// `played`, when given, is a run of the show already made as --run would make it (the same
// options, one pass, none of the limits reached): the report takes it instead of playing again.
struct PlayedRun {
  int exit_code = 0;
  runner::ShowEnding ending = runner::ShowEnding::EndOfScript;
  std::string how;          // the ending in words, as the player says it
  int64_t line_number = 0;  // the last line that started (0 before the first)
  std::string raw_line;
  uint32_t ticks = 0;  // the tick count at the end
};
int RunCheckMode(const AppOptions& options, std::ostream& out, const PlayedRun* played = nullptr);

// The wall time a --run of the check may take before it is stopped.
inline constexpr std::chrono::milliseconds kLongestCheckRunTime = check::kLongestCheckRun;

}  // namespace vortelle::app
