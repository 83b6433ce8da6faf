#pragma once

#include <ostream>
#include <string>

#include "platform/result.hpp"
#include "runner/exit_codes.hpp"

namespace vortelle::app {

// The program ends here, before a show plays or instead of one: after --help or --version, a
// wrong option, a show that cannot start, an output that cannot be written. The exit code, and
// the whole lines left for the person at the terminal.
struct Exit {
  int code = runner::kExitOk;
  std::string text;
};

// The command line's failure style: a value, or the Exit that ends the program. Passed on with
// VORTELLE_TRY up to main, which reports it.
template <typename T>
using Outcome = platform::Result<T, Exit>;

// --help and --version: the text as it is, exit code 0.
Exit Done(std::string text);
// A wrong option or value: "vortelle: ", the line naming it, and the usage hint; exit code 2.
Exit UsageError(const std::string& what);
// Anything else that stops the program: "vortelle: " and the line; exit code 1 unless given.
Exit Failure(const std::string& what, int code = runner::kExitShowFailure);

// Writes the text where it belongs (standard output after --help or --version, standard error
// for every failure) and gives the exit code.
int Report(const Exit& exit, std::ostream& out, std::ostream& err);

}  // namespace vortelle::app
