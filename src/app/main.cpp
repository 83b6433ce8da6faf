// The vortelle program: reads the command line, then checks or plays the show.
#include <exception>
#include <iostream>
#include <string>

#include "app/check_mode.hpp"
#include "app/command_line.hpp"
#include "app/exit.hpp"
#include "app/play.hpp"
#include "app/show_source.hpp"
#include "runner/exit_codes.hpp"

int main(int argc, char** argv) {
  using namespace vortelle::app;
  try {
    Outcome<AppOptions> options = ParseCommandLine(argc, argv);
    // Each failure goes through Report, which prints the Exit's message and gives the exit code;
    // the same path serves parsing, the script choice and playing.
    if (!options) return Report(options.error(), std::cout, std::cerr);
    if (options->source) {
      for (const std::string& note : options->source->notes) {
        std::cerr << "vortelle: " << note << '\n';
      }
    }
    const Outcome<bool> chosen = ChooseScript(*options, std::cerr);
    if (!chosen) return Report(chosen.error(), std::cout, std::cerr);
    // A successful choice that gives false ends the run with success, before check mode or play.
    if (!*chosen) return vortelle::runner::kExitOk;
    // Check mode returns here, so PlayShow's stream, file and output checks never run for it.
    if (options->check) return RunCheckMode(*options, std::cout);
    const Outcome<int> played = PlayShow(*options, std::cout, std::cerr);
    return played ? *played : Report(played.error(), std::cout, std::cerr);
  } catch (const std::exception& error) {
    std::cerr << "vortelle: internal error: " << error.what() << '\n';
    return vortelle::runner::kExitShowFailure;
  }
}
