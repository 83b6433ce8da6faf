/*
 * Builds the Exit values that end the program, with their exit codes and "vortelle: " prefixed
 * lines; Report sends success text to standard output and everything else to standard error.
 */
#include "app/exit.hpp"

#include <utility>

namespace vortelle::app {

Exit Done(std::string text) { return {runner::kExitOk, std::move(text)}; }

Exit UsageError(const std::string& what) {
  return {runner::kExitUsage, "vortelle: " + what + "\nRun 'vortelle --help' for usage.\n"};
}

Exit Failure(const std::string& what, int code) { return {code, "vortelle: " + what + '\n'}; }

int Report(const Exit& exit, std::ostream& out, std::ostream& err) {
  (exit.code == runner::kExitOk ? out : err) << exit.text;
  return exit.code;
}

}  // namespace vortelle::app
