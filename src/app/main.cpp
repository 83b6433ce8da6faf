#include <exception>
#include <iostream>
#include <memory>
#include <optional>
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
#include "runner/player.hpp"
#include "runner/show_log.hpp"

namespace vortelle::app {
namespace {

// The host the show runs on: the one place that knows which hosts this build has. Nothing, after
// a message, when the asked-for host is missing. `schedule` holds the timed events around it.
std::unique_ptr<platform::Host> MakeHost(const AppOptions& options,
                                         const hosts::TickSchedule& schedule) {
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

int Run(const AppOptions& options) {
  // Every output is written beside its target and renamed into place when complete; a target
  // that cannot take it is found here, before the show, rather than after it.
  std::optional<hosts::AtomicFileWriter> log_file;
  std::unique_ptr<runner::ShowLog> log;
  if (options.log) {
    platform::Result<hosts::AtomicFileWriter> created =
        hosts::AtomicFileWriter::Create(*options.log);
    if (!created) {
      ReportUsageError(std::cerr, "--log: " + created.error().message);
      return runner::kExitUsage;
    }
    log_file.emplace(std::move(*created));
    log = std::make_unique<runner::ShowLog>(log_file->stream());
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
  std::unique_ptr<platform::Host> inner = MakeHost(options, host);
  if (!inner) return runner::kExitShowFailure;
  host.Wrap(std::move(inner));
  if (recording) host.AddWatcher(&recording->watcher());

  platform::MachineOptions machine_options;
  machine_options.adapter = options.adapter;
  machine_options.mouse_installed = options.mouse;
  machine_options.free_memory = options.free_memory;
  machine_options.speed = options.speed;
  machine_options.directory = options.directory;
  machine_options.root = options.root;
  if (recording) {
    machine_options.out = &recording->ShowOut();
    machine_options.err = &recording->ShowErr();
  }
  platform::Machine machine(host, machine_options);

  runner::PlayerOptions player_options;
  player_options.command_tail = options.script;
  player_options.passes = options.passes.value_or(options.headless ? 1 : 0);
  player_options.observer = log.get();
  runner::Player player(machine, player_options);
  int exit_code = recording ? recording->Play(player, machine) : player.Run();

  // Text mode leaves display memory alone, so the front page still holds the last graphics
  // screen.
  bool output_failed = false;
  if (options.screenshot) {
    platform::Result<void> written =
        hosts::WritePagePng(machine.video(), platform::kFrontPage, *options.screenshot);
    if (!written) {
      std::cerr << "vortelle: cannot write screenshot " << options.screenshot->string() << ": "
                << written.error().message << '\n';
      output_failed = true;
    }
  }
  output_failed = output_failed || host.OutputFailed();
  for (const hosts::TimedScreenshot& shot : host.UnreachedScreenshots()) {
    std::cerr << "vortelle: the show ended before tick " << shot.tick << "; " << shot.file.string()
              << " was not written\n";
  }
  if (log_file) {
    log.reset();
    platform::Result<void> written = log_file->Commit();
    if (!written) {
      std::cerr << "vortelle: " << written.error().message << '\n';
      output_failed = true;
    }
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
