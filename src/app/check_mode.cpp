/*
 * Checks a show in up to two stages, printing each diagnostic as it comes. First the checker reads
 * the script on a headless machine at full speed, with the show's own output discarded. Then, with
 * --run, the show is played as headless playing does, up to a day of ticks, or a run the caller
 * already made is taken instead. How it stopped and how long it lasted become further diagnostics.
 * The closing line gives both counts, and the exit code follows from them and --strict.
 */
#include "app/check_mode.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "check/check_run.hpp"
#include "check/checker.hpp"
#include "hosts/headless/headless_host.hpp"
#include "hosts/headless/headless_stack.hpp"
#include "hosts/tick_events_host.hpp"
#include "platform/clock.hpp"
#include "platform/machine.hpp"
#include "runner/exit_codes.hpp"
#include "runner/player.hpp"

namespace vortelle::app {

namespace {

// A show that plays longer than a day is stopped there: nobody sits through more, and a long
// run of long DELAYs still ends.
constexpr uint32_t kLongestCheckedTicks =
    static_cast<uint32_t>(24 * 60 * 60 * platform::kTicksPerSecond);

platform::MachineOptions CheckMachineOptions(const AppOptions& options, std::ostream& quiet) {
  platform::MachineOptions machine_options = MachineOptionsFor(options, quiet, quiet);
  machine_options.speed = platform::Speed::Max;
  return machine_options;
}

// Ticks as seconds rounded to one decimal, the form every length message uses.
std::string Seconds(uint32_t ticks) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", ticks / platform::kTicksPerSecond);
  return text;
}

// How far the show played, for the note on its length.
std::string PlayedUntil(const check::CheckedRun& run) {
  switch (run.ending) {
    case runner::ShowEnding::EndOfScript:
      return "to the end of the script";
    case runner::ShowEnding::LoopLimit:
      return "to its LOOP";
    default:
      return "until " + run.how;
  }
}

}  // namespace

int RunCheckMode(const AppOptions& options, std::ostream& out, const PlayedRun* played) {
  int errors = 0;
  int warnings = 0;
  std::vector<int64_t> error_lines;
  // Notes are printed but never counted; error_lines lets the play stage skip a stop that the
  // reading already reported.
  auto report = [&](const check::Diagnostic& diagnostic, std::string_view raw_line) {
    if (diagnostic.severity == check::Severity::Error) {
      ++errors;
      error_lines.push_back(diagnostic.line);
    } else if (diagnostic.severity == check::Severity::Warning) {
      ++warnings;
    }
    out << check::FormatDiagnostic(diagnostic, raw_line);
  };

  // The messages a show writes on its way out are the run's business, not the reader's.
  std::ostream quiet(nullptr);
  std::string script_path;
  {
    // The reading machine lives only in this block, so it is gone before the show is played on a
    // machine of its own.
    hosts::HeadlessHost host{hosts::HeadlessOptions{}};
    platform::Machine machine(host, CheckMachineOptions(options, quiet));
    script_path = check::CheckShow(machine, options.script, report);
  }

  if (options.run && !(errors > 0 && error_lines.front() == 0)) {
    // The show plays as `vortelle --headless` plays it with the same options: at the drawing
    // speed asked for (the period's by default), a wait for input answered after --pause-ticks.
    const auto play = [&] {
      hosts::HeadlessStackOptions stack;
      stack.events.max_ticks = kLongestCheckedTicks;
      stack.headless.pause_ticks = options.pause_ticks;
      const std::unique_ptr<hosts::TickEventsHost> host =
          hosts::MakeHeadlessStack(std::move(stack));
      platform::Machine machine(*host, MachineOptionsFor(options, quiet, quiet));
      return check::RunShowForCheck(machine, options.script);
    };
    const check::CheckedRun run = played ? *played : play();

    // When the line where the show stopped already carries an error from the reading, the stop is
    // not reported a second time.
    const bool known =
        std::find(error_lines.begin(), error_lines.end(), run.line_number) != error_lines.end();
    if (run.exit_code != runner::kExitOk && !known) {
      report({check::Severity::Error, run.line_number, 0,
              "playing, the show stops here: " + run.how, script_path},
             run.raw_line);
    }
    const std::string length = "the show plays for " + Seconds(run.ticks) + " seconds " +
                               PlayedUntil(run) + " (" + std::to_string(run.ticks) +
                               " ticks, the splash screen included)";
    // Only one of these four is reported. Running out of wall time comes first, then reaching a
    // day of ticks, then the length note for a show that ended well, and otherwise where and why
    // it stopped.
    if (run.out_of_time) {
      // The limit is in milliseconds, and dividing by 1000 gives whole seconds, so a limit of
      // 90000 would read 90.
      report({check::Severity::Warning, run.line_number, 0,
              "checking stopped here after " +
                  std::to_string(check::kLongestCheckRun.count() / 1000) + " seconds of playing, " +
                  Seconds(run.ticks) + " seconds into the show: the rest was not played",
              script_path},
             run.raw_line);
    } else if (run.ticks >= kLongestCheckedTicks) {
      report({check::Severity::Warning, 0, 0,
              "the show plays for more than a day; the run stopped there", script_path},
             {});
    } else if (run.exit_code == runner::kExitOk) {
      report({check::Severity::Note, 0, 0, length, script_path}, {});
    } else {
      report({check::Severity::Note, 0, 0,
              "playing, the show stops after " + Seconds(run.ticks) + " seconds, at line " +
                  std::to_string(run.line_number) + ": " + run.how,
              script_path},
             {});
    }
  }

  out << errors << (errors == 1 ? " error, " : " errors, ") << warnings
      << (warnings == 1 ? " warning\n" : " warnings\n");
  // With --strict any warning also fails the check; notes never do.
  const bool failed = errors > 0 || (options.strict && warnings > 0);
  return failed ? runner::kExitShowFailure : runner::kExitOk;
}

}  // namespace vortelle::app
