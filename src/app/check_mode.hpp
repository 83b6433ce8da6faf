#pragma once

#include <chrono>
#include <ostream>

#include "app/command_line.hpp"
#include "check/check_run.hpp"

namespace vortelle::app {

// vortelle --check: reads the show and reports its mistakes on `out` in the form compilers use,
// then the count of errors and warnings; with --run it also plays the show on the virtual clock
// and reports what only playing finds, and how long the show lasts. Returns the exit code: 1
// when there is an error (or, with --strict, a warning), else 0.
//
// `played`, when given, is a run of the show already made as --run would make it (the same
// options, one pass, none of the limits reached): the report takes it instead of playing again.
using PlayedRun = check::CheckedRun;
int RunCheckMode(const AppOptions& options, std::ostream& out, const PlayedRun* played = nullptr);

// The wall time a --run of the check may take before it is stopped.
inline constexpr std::chrono::milliseconds kLongestCheckRunTime = check::kLongestCheckRun;

}  // namespace vortelle::app
