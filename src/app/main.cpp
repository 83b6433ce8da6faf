// The vortelle program: reads the command line, then checks or plays the show.
#include <exception>
#include <iostream>

#include "app/check_mode.hpp"
#include "app/command_line.hpp"
#include "app/exit.hpp"
#include "app/play.hpp"
#include "runner/exit_codes.hpp"

int main(int argc, char** argv) {
  using namespace vortelle::app;
  try {
    const Outcome<AppOptions> options = ParseCommandLine(argc, argv);
    if (!options) return Report(options.error(), std::cout, std::cerr);
    if (options->check) return RunCheckMode(*options, std::cout);
    const Outcome<int> played = PlayShow(*options, std::cout, std::cerr);
    return played ? *played : Report(played.error(), std::cout, std::cerr);
  } catch (const std::exception& error) {
    std::cerr << "vortelle: internal error: " << error.what() << '\n';
    return vortelle::runner::kExitShowFailure;
  }
}
