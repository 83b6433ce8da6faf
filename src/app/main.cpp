#include <exception>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/check_mode.hpp"
#include "app/command_line.hpp"
#include "app/recording.hpp"
#include "hosts/headless/headless_host.hpp"
#include "runner/exit_codes.hpp"
#if VORTELLE_HAVE_WINDOW
#include "hosts/window/window_host.hpp"
#endif
#include "hosts/output_file.hpp"
#include "hosts/screenshot.hpp"
#include "hosts/tick_events_host.hpp"
#include "platform/machine.hpp"
#include "runner/file_problems.hpp"
#include "runner/player.hpp"
#include "runner/show_log.hpp"
#include "runner/start_up.hpp"

namespace vortelle::app {
namespace {

// The host the show runs on: the one place that knows which hosts this build has. Nothing, after
// a message, when the asked-for host is missing. `schedule` holds the timed events around it.
std::unique_ptr<platform::Host> MakeHost(const AppOptions& options,
                                         const hosts::TickSchedule& schedule,
                                         const std::string& show_name) {
  if (options.headless) {
    hosts::HeadlessOptions headless;
    headless.input = options.keys;
    headless.pause_ticks = options.pause_ticks;
    headless.schedule = &schedule;
    return std::make_unique<hosts::HeadlessHost>(std::move(headless));
  }
#if VORTELLE_HAVE_WINDOW
  hosts::WindowOptions window;
  window.aspect = options.square_pixels ? hosts::Aspect::Square : hosts::Aspect::Monitor4x3;
  window.scale = options.scale;
  window.fullscreen = options.fullscreen;
  window.show_name = show_name;
  platform::Result<std::unique_ptr<hosts::WindowHost>> host = hosts::WindowHost::Open(window);
  if (!host) {
    std::cerr << "vortelle: " << host.error().message << '\n';
    return nullptr;
  }
  return std::move(*host);
#else
  std::cerr << "vortelle: this build has no window; run the show with --headless\n";
  return nullptr;
#endif
}

// The script and the font, looked up as the show will look them up, before the emulated PC
// starts: a show that cannot play says so in one line instead of after its splash screen. The
// script's name as the directory spells it, or nothing after the message.
std::optional<std::string> CheckShowFiles(const AppOptions& options) {
  // The DOS services say themselves why they refuse a name that is there (a directory, a pipe, a
  // link out of the show's folder); a name that is not there is said here.
  std::ostringstream refusal;
  const platform::Dos dos(options.directory, platform::Dos::kDefaultFreeMemory, options.root,
                          &refusal);
  const std::string script = runner::ScriptNameFromTail(options.script);
  if (!dos.Open(script)) {
    if (refusal.str().empty()) {
      std::cerr << "vortelle: the show script " << script << ": "
                << runner::DescribeFileProblem(dos, script) << '\n';
    } else {
      std::cerr << refusal.str();
    }
    return std::nullopt;
  }
  // A font that is there but cannot be used fails in the show, as it always has.
  const std::string font = std::string(runner::kDefaultFontName) + ".GFN";
  if (!dos.Open(font) && refusal.str().empty()) {
    std::cerr << "vortelle: the font " << font << ": " << runner::DescribeFileProblem(dos, font)
              << '\n';
    return std::nullopt;
  }
  platform::Result<std::filesystem::path> found = dos.Resolve(script);
  return found ? found->filename().string() : script;
}

int Run(const AppOptions& options) {
  std::optional<std::string> show_name = CheckShowFiles(options);
  if (!show_name) return runner::kExitShowFailure;

  // The log is written in place, line by line as the show runs, so that it can be followed and
  // a killed run keeps what ran; every other output is written beside its target and renamed
  // into place when complete. A target that cannot take its output is found here, before the
  // show, rather than after it.
  std::ofstream log_file;
  std::unique_ptr<runner::ShowLog> log;
  if (options.log) {
    platform::Result<void> writable = hosts::CheckOutputTarget(*options.log);
    if (writable) log_file.open(*options.log, std::ios::binary | std::ios::trunc);
    if (!writable || !log_file) {
      std::string why("--log: ");
      why.append(writable ? "cannot write " + options.log->string() : writable.error().message);
      ReportUsageError(std::cerr, why);
      return runner::kExitUsage;
    }
    log = std::make_unique<runner::ShowLog>(log_file);
  }
  std::vector<std::pair<const char*, std::filesystem::path>> screenshots;
  if (options.screenshot) screenshots.emplace_back("--screenshot", *options.screenshot);
  for (const hosts::TimedScreenshot& shot : options.screenshots_at) {
    screenshots.emplace_back("--screenshot-at", shot.file);
  }
  for (const auto& [option, file] : screenshots) {
    platform::Result<void> writable = hosts::CheckOutputTarget(file);
    if (!writable) {
      ReportUsageError(std::cerr, std::string(option) + ": " + writable.error().message);
      return runner::kExitUsage;
    }
  }

  std::unique_ptr<Recording> recording;
  if (options.record) {
    int exit_code = 0;
    recording = Recording::Start(options, std::cerr, &exit_code);
    if (!recording) return exit_code;
  }

  hosts::TickEventsOptions events_options;
  events_options.screenshots = options.screenshots_at;
  events_options.max_ticks = options.max_ticks;
  hosts::TickEventsHost host(std::move(events_options));
  std::unique_ptr<platform::Host> inner = MakeHost(options, host, *show_name);
  if (!inner) return runner::kExitShowFailure;
  host.Wrap(std::move(inner));
  if (recording) host.AddWatcher(&recording->watcher());

  const platform::MachineOptions machine_options =
      recording ? MachineOptionsFor(options, recording->ShowOut(), recording->ShowErr())
                : MachineOptionsFor(options, std::cout, std::cerr);
  platform::Machine machine(host, machine_options);

  runner::PlayerOptions player_options;
  player_options.command_tail = options.script;
  player_options.passes = options.passes.value_or(options.headless ? 1 : 0);
  player_options.observer = log.get();
  player_options.warnings = !options.quiet;
  runner::Player player(machine, player_options);
  int exit_code = recording ? recording->Play(player, machine) : player.Run();

  // Text mode leaves display memory alone, so the front page still holds the last graphics
  // screen.
  bool output_failed = false;
  if (options.screenshot) {
    platform::Result<void> written =
        hosts::WritePagePng(machine.video(), platform::kFrontPage, *options.screenshot);
    if (!written) {
      std::cerr << "vortelle: --screenshot: " << written.error().message << '\n';
      output_failed = true;
    }
  }
  output_failed = output_failed || host.OutputFailed();
  for (const hosts::TimedScreenshot& shot : host.UnreachedScreenshots()) {
    std::cerr << "vortelle: the show ended before tick " << shot.tick << "; " << shot.file.string()
              << " was not written\n";
  }
  if (log_file.is_open() && !log_file.flush()) {
    std::cerr << "vortelle: --log: cannot write " << options.log->string() << '\n';
    output_failed = true;
  }
  if (exit_code == runner::kExitOk && output_failed) return runner::kExitShowFailure;
  return exit_code;
}

}  // namespace
}  // namespace vortelle::app

int main(int argc, char** argv) {
  try {
    auto parsed = vortelle::app::ParseCommandLine(argc, argv, std::cout, std::cerr);
    if (const int* exit_code = std::get_if<int>(&parsed)) return *exit_code;
    const auto& options = std::get<vortelle::app::AppOptions>(parsed);
    if (options.check) return vortelle::app::RunCheckMode(options, std::cout);
    return vortelle::app::Run(options);
  } catch (const std::exception& error) {
    std::cerr << "vortelle: internal error: " << error.what() << '\n';
    return vortelle::runner::kExitShowFailure;
  }
}
