#include "app/play.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/host_stack.hpp"
#include "app/recording.hpp"
#include "app/show_moment.hpp"
#include "hosts/output_file.hpp"
#include "hosts/screenshot.hpp"
#include "hosts/tick_events_host.hpp"
#include "platform/dos.hpp"
#include "platform/machine.hpp"
#include "runner/exit_codes.hpp"
#include "runner/file_problems.hpp"
#include "runner/player.hpp"
#include "runner/show_log.hpp"
#include "runner/start_up.hpp"

namespace vortelle::app {
namespace {

// The script and the font, looked up as the show will look them up, before the emulated PC
// starts: a show that cannot play says so in one line instead of after its splash screen.
// Returns the script's name as the directory spells it.
Outcome<std::string> CheckShowFiles(const AppOptions& options) {
  // The DOS services say themselves why they refuse a name that is there (a directory, a pipe, a
  // link out of the show's folder); a name that is not there is said here.
  std::ostringstream refusal;
  const platform::Dos dos(options.directory, platform::Dos::kDefaultFreeMemory, options.root,
                          &refusal);
  const std::string script = runner::ScriptNameFromTail(options.script);
  if (!dos.Open(script)) {
    if (!refusal.str().empty()) return Exit{runner::kExitShowFailure, refusal.str()};
    return Failure("the show script " + script + ": " + runner::DescribeFileProblem(dos, script));
  }
  // A font that is there but cannot be used fails in the show, as it always has.
  const std::string font = std::string(runner::kDefaultFontName) + ".GFN";
  if (!dos.Open(font) && refusal.str().empty()) {
    return Failure("the font " + font + ": " + runner::DescribeFileProblem(dos, font));
  }
  platform::Result<std::filesystem::path> found = dos.Resolve(script);
  return found ? found->filename().string() : script;
}

// The log is written in place, line by line as the show runs, so that it can be followed and a
// killed run keeps what ran; every other output is written beside its target and renamed into
// place when complete. A target that cannot take its output is found here, before the show,
// rather than after it.
Outcome<void> OpenLog(const AppOptions& options, std::ofstream& log_file) {
  if (!options.log) return {};
  platform::Result<void> writable = hosts::CheckOutputTarget(*options.log);
  if (writable) log_file.open(*options.log, std::ios::binary | std::ios::trunc);
  if (!writable || !log_file) {
    std::string why("--log: ");
    why.append(writable ? "cannot write " + options.log->string() : writable.error().message);
    return UsageError(why);
  }
  return {};
}

Outcome<void> CheckScreenshotTargets(const AppOptions& options) {
  std::vector<std::pair<const char*, std::filesystem::path>> screenshots;
  if (options.screenshot) screenshots.emplace_back("--screenshot", *options.screenshot);
  for (const hosts::TimedScreenshot& shot : options.screenshots_at) {
    screenshots.emplace_back("--screenshot-at", shot.file);
  }
  for (const auto& [option, file] : screenshots) {
    platform::Result<void> writable = hosts::CheckOutputTarget(file);
    if (!writable) return UsageError(std::string(option) + ": " + writable.error().message);
  }
  return {};
}

// After the show: its last screen as a PNG, a word on each timed screenshot whose tick the show
// never reached, and the log's last lines. An output that could not be written turns the show's
// good exit code into a failure; the exit code that results.
int FinishOutputs(const AppOptions& options, const platform::Machine& machine,
                  const hosts::TickEventsHost& host, std::ofstream& log_file, std::ostream& err,
                  int exit_code) {
  // Text mode leaves display memory alone, so the front page still holds the last graphics
  // screen.
  bool output_failed = false;
  if (options.screenshot) {
    platform::Result<void> written =
        hosts::WritePagePng(machine.video(), platform::kFrontPage, *options.screenshot);
    if (!written) {
      err << "vortelle: --screenshot: " << written.error().message << '\n';
      output_failed = true;
    }
  }
  output_failed = output_failed || host.OutputFailed();
  for (const hosts::TimedScreenshot& shot : host.UnreachedScreenshots()) {
    err << "vortelle: the show ended before tick " << shot.tick << "; " << shot.file.string()
        << " was not written\n";
  }
  if (log_file.is_open() && !log_file.flush()) {
    err << "vortelle: --log: cannot write " << options.log->string() << '\n';
    output_failed = true;
  }
  if (exit_code == runner::kExitOk && output_failed) return runner::kExitShowFailure;
  return exit_code;
}

// --start-at and --stop-at as times (a line is found by a dry run), the stop as the tick limit;
// a timed screenshot before the start, or a stop that is not after it, is a usage error.
Outcome<AppOptions> ResolveMoments(AppOptions options) {
  uint64_t start_us = 0;
  if (options.start_at) {
    VORTELLE_TRY_ASSIGN(start_us, ResolveMoment(options, "--start-at", *options.start_at));
    options.start_at = ShowMoment{start_us, std::nullopt};
  }
  const uint32_t start_tick = platform::Clock::TicksAt(start_us);
  if (options.stop_at) {
    VORTELLE_TRY_ASSIGN(const uint64_t stop_us,
                        ResolveMoment(options, "--stop-at", *options.stop_at));
    if (stop_us <= start_us) return UsageError("--stop-at: give a moment after --start-at");
    const uint32_t stop_tick = platform::Clock::TicksAt(stop_us);
    options.max_ticks = std::min(options.max_ticks.value_or(stop_tick), stop_tick);
  }
  for (const hosts::TimedScreenshot& shot : options.screenshots_at) {
    if (shot.tick < start_tick) {
      return UsageError("--screenshot-at " + std::to_string(shot.tick) +
                        ": the show is taken up at tick " + std::to_string(start_tick) +
                        " (--start-at)");
    }
  }
  return options;
}

}  // namespace

Outcome<int> PlayShow(const AppOptions& given, std::ostream& out, std::ostream& err) {
  VORTELLE_TRY_ASSIGN(const std::string show_name, CheckShowFiles(given));
  VORTELLE_TRY_ASSIGN(const AppOptions options, ResolveMoments(given));
  std::ofstream log_file;
  VORTELLE_TRY(OpenLog(options, log_file));
  std::unique_ptr<runner::ShowLog> log;
  if (log_file.is_open()) log = std::make_unique<runner::ShowLog>(log_file);
  VORTELLE_TRY(CheckScreenshotTargets(options));

  std::unique_ptr<Recording> recording;
  std::vector<hosts::ClockWatcher*> watchers;
  if (options.record) {
    VORTELLE_TRY_ASSIGN(recording, Recording::Start(options, out, err));
    watchers.push_back(&recording->watcher());
  }
  VORTELLE_TRY_ASSIGN(const std::unique_ptr<hosts::TickEventsHost> host,
                      MakeHost(options, show_name, watchers, err));

  const platform::MachineOptions machine_options =
      recording ? MachineOptionsFor(options, recording->ShowOut(), recording->ShowErr())
                : MachineOptionsFor(options, out, err);
  runner::PlayerOptions player_options;
  player_options.command_tail = options.script;
  player_options.passes = options.passes.value_or(options.headless ? 1 : 0);
  player_options.observer = log.get();
  player_options.warnings = !options.quiet;
  // A seek in the window ends the run; the next one, on a fresh machine, replays the viewer's
  // input up to the moment asked for.
  while (true) {
    platform::Machine machine(*host, machine_options);
    runner::Player player(machine, player_options);
    try {
      const int exit_code = recording ? recording->Play(player, machine) : player.Run();
      return FinishOutputs(options, machine, *host, log_file, err, exit_code);
    } catch (const platform::SeekRequested&) {
      continue;
    }
  }
}

}  // namespace vortelle::app
