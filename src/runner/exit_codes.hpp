#pragma once

namespace vortelle::runner {

// The program's exit codes, so that scripts and shells can tell how a show ended.
inline constexpr int kExitOk = 0;           // end of script, Esc, left button, a limit reached
inline constexpr int kExitShowFailure = 1;  // ERROR, load failures, fatal errors, Hercules
inline constexpr int kExitUsage = 2;        // a wrong command-line option
inline constexpr int kExitStarved = 3;      // headless: waiting for input that cannot come

}  // namespace vortelle::runner
