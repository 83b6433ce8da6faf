#include "app/command_line.hpp"

#include <CLI/CLI.hpp>
#include <limits>
#include <optional>
#include <string>

#include "app/demo_directory.hpp"
#include "platform/dos.hpp"
#include "runner/exit_codes.hpp"

#ifndef VORTELLE_VERSION
#define VORTELLE_VERSION "unknown"
#endif

namespace vortelle::app {

void ReportUsageError(std::ostream& err, const std::string& what) {
  err << "vortelle: " << what << "\nRun 'vortelle --help' for usage.\n";
}

namespace {

// Settles the recording's output and format; a message when they do not fit together.
std::optional<std::string> RecordTarget(const std::string& target, const std::string& format,
                                        AppOptions* options) {
  bool to_stdout = target == "-";
  std::optional<hosts::RecordFormat> chosen =
      format.empty() ? (to_stdout ? std::nullopt : hosts::RecordFormatFromPath(target))
                     : hosts::RecordFormatFromName(format);
  if (!chosen) {
    return "--record " + target + ": " +
           (to_stdout ? std::string("say the format with --format") : "unknown format") +
           "; the formats are " + hosts::RecordFormatList();
  }
  if (to_stdout &&
      (*chosen == hosts::RecordFormat::Mp4 || *chosen == hosts::RecordFormat::PngFrames)) {
    return "--record -: " +
           std::string(*chosen == hosts::RecordFormat::Mp4
                           ? "MP4 cannot go to standard output (its index goes at the front of "
                             "the file); webm, gif and y4m can"
                           : "PNG frames are files of their own; give a name such as "
                             "frames/%05d.png");
  }
  if (*chosen == hosts::RecordFormat::PngFrames) {
    platform::Result<hosts::FramePattern> pattern = hosts::FramePattern::Parse(target);
    if (!pattern) return "--record: " + pattern.error().message;
  }
  options->record = target;
  options->record_format = *chosen;
  return std::nullopt;
}

}  // namespace

std::variant<AppOptions, int> ParseCommandLine(int argc, const char* const* argv, std::ostream& out,
                                               std::ostream& err) {
  AppOptions options;
  CLI::App cli{"Plays a picture show script on an emulated EGA/VGA PC.", "vortelle"};
  cli.set_version_flag("--version", std::string("vortelle ") + VORTELLE_VERSION);

  cli.add_option("SCRIPT", options.script,
                 "The show script (default VORTELLE.SPT); found case-insensitively. Without -C, "
                 "a path to a script elsewhere plays the show in that script's directory")
      ->type_name("FILE");
  CLI::Option* directory = cli.add_option("-C,--directory", options.directory,
                                          "Run the show in DIR, as its current directory")
                               ->type_name("DIR")
                               ->check(CLI::ExistingDirectory);
  std::string root;
  cli.add_option("--root", root,
                 "The folder the emulated drive C: stands for (default: the show's directory, "
                 "which must lie inside it); the show reads nothing outside it")
      ->type_name("DIR")
      ->check(CLI::ExistingDirectory);
  bool demo = false;
  cli.add_flag("--demo", demo, "Play the demo show that comes with vortelle")->excludes(directory);
  cli.add_flag("--headless", options.headless, "No window: a virtual clock, as fast as it goes");
  std::string aspect = "4:3";
  cli.add_option("--aspect", aspect,
                 "Window and recordings: 4:3 stretches the 350 rows as the monitors of the time "
                 "did (default); square shows one pixel per pixel")
      ->type_name("4:3|square")
      ->check(CLI::IsMember({"4:3", "square"}));
  cli.add_option("--scale", options.scale,
                 "Window: starting size in whole steps of 640 pixels wide (default: the largest "
                 "that fits the desktop)")
      ->type_name("N")
      ->check(CLI::Range(1, 16));
  cli.add_flag("--fullscreen", options.fullscreen,
               "Window: start in full screen (Alt+Enter or F11 switches)");
  std::string screenshot;
  cli.add_option("--screenshot", screenshot,
                 "When the show ends, write its last graphics screen as a PNG")
      ->type_name("FILE");
  std::vector<std::string> screenshots_at;
  cli.add_option("--screenshot-at", screenshots_at,
                 "The screen when the tick count first reaches TICK, as a PNG (repeatable)")
      ->type_name("TICK=FILE");
  std::vector<std::string> keys;
  CLI::Option* keys_option =
      cli.add_option(
             "--keys", keys,
             "Scripted input: EVENT@TICK items separated by commas, e.g. SPACE@200,RIGHT@300-310")
          ->type_name("LIST");
  CLI::Option* pause_ticks_option =
      cli.add_option("--pause-ticks", options.pause_ticks,
                     "A wait for input that gets none within N ticks goes on as if a key were "
                     "pressed (default 90; 0: never)")
          ->type_name("N");
  uint32_t max_ticks = 0;
  CLI::Option* max_ticks_option =
      cli.add_option("--max-ticks", max_ticks,
                     "End the show like Esc when the tick count reaches N")
          ->type_name("N");
  int passes = 0;
  CLI::Option* passes_option =
      cli.add_option("--passes", passes,
                     "End the show instead of starting pass N+1 through LOOP (default: 1 "
                     "headless, unlimited in the window)")
          ->type_name("N")
          ->check(CLI::Range(1, std::numeric_limits<int>::max()));
  std::string log;
  cli.add_option("--log", log, "Write a line for every script line run, and how the show ended")
      ->type_name("FILE");
  std::string adapter(platform::AdapterKindName(options.adapter));
  cli.add_option("--adapter", adapter, "The emulated display adapter (default " + adapter + ")")
      ->type_name("KIND")
      ->check(CLI::IsMember(platform::AdapterKindNames()));
  bool no_mouse = false;
  cli.add_flag("--no-mouse", no_mouse, "The emulated PC has no mouse driver");
  std::string speed(platform::SpeedName(options.speed));
  cli.add_option("--speed", speed, "Emulated drawing speed (default " + speed + ")")
      ->type_name("SPEED")
      ->check(CLI::IsMember(platform::SpeedNames()));
  cli.add_option("--free-memory", options.free_memory,
                 "Free memory of the emulated PC for pictures (default " +
                     std::to_string(platform::Dos::kDefaultFreeMemory) + ")")
      ->type_name("BYTES")
      ->check(CLI::Range(int64_t{0}, platform::Dos::kLargestFreeMemory));
  CLI::Option* check =
      cli.add_flag("--check", options.check,
                   "Report the show's mistakes without playing it: FILE:LINE:COLUMN messages, "
                   "exit 1 on an error");
  cli.add_flag("--run", options.run,
               "With --check: also play the show on the virtual clock, report what only playing "
               "finds and the show's length")
      ->needs(check);
  cli.add_flag("--strict", options.strict, "With --check: warnings count as errors")->needs(check);
  std::string record;
  CLI::Option* record_option =
      cli.add_option("--record", record,
                     "Record the show to FILE on the virtual clock: .gif, .mp4, .webm, .y4m, or "
                     "numbered PNG frames such as frames/%05d.png; - is standard output")
          ->type_name("FILE")
          ->excludes(check);
  std::string format;
  cli.add_option("--format", format, "Recording format when FILE does not say it")
      ->type_name("gif|mp4|webm|y4m|png")
      ->check(CLI::IsMember({"gif", "mp4", "webm", "y4m", "png"}))
      ->needs(record_option);
  uint32_t fps = 0;
  CLI::Option* fps_option =
      cli.add_option("--fps", fps,
                     "Recording: frames a second of video, Y4M and PNG frames (default 60); the "
                     "most a GIF may have (at most 50)")
          ->type_name("N")
          ->check(CLI::Range(1, 240))
          ->needs(record_option);
  cli.add_flag("--quiet", options.quiet, "Recording: no progress line")->needs(record_option);

  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    out << cli.help();
    return runner::kExitOk;
  } catch (const CLI::CallForVersion& version) {
    out << version.what() << '\n';
    return runner::kExitOk;
  } catch (const CLI::ParseError& error) {
    ReportUsageError(err, error.what());
    return runner::kExitUsage;
  }

  if (demo) {
    platform::Result<std::filesystem::path> demo_directory = FindDemoDirectory();
    if (!demo_directory) {
      err << "vortelle: --demo: " << demo_directory.error().message << '\n';
      return runner::kExitShowFailure;
    }
    options.directory = *demo_directory;
  } else if (!*directory) {
    // A script named by its path, as a file manager or a shell's completion gives it, plays in
    // its own directory, where its pictures and font are.
    std::error_code fs_error;
    const std::filesystem::path script = options.script;
    if (script.has_parent_path() && std::filesystem::is_regular_file(script, fs_error)) {
      options.directory = script.parent_path();
      options.script = script.filename().string();
    }
  }

  if (!root.empty()) {
    std::error_code fs_error;
    const std::filesystem::path real_root = std::filesystem::canonical(root, fs_error);
    const std::filesystem::path real_directory =
        std::filesystem::canonical(options.directory, fs_error);
    const std::filesystem::path inside = real_directory.lexically_relative(real_root);
    if (fs_error || inside.empty() || *inside.begin() == "..") {
      ReportUsageError(err, "--root: the show's directory " + options.directory.string() +
                                " is not inside " + root);
      return runner::kExitUsage;
    }
    options.root = real_root;
  }
  if (*record_option) {
    options.headless = true;
    std::optional<std::string> why = RecordTarget(record, format, &options);
    if (why) {
      ReportUsageError(err, *why);
      return runner::kExitUsage;
    }
  }
  if (!options.headless) {
    for (CLI::Option* option : {keys_option, pause_ticks_option}) {
      if (*option) {
        ReportUsageError(err, option->get_name() + " requires --headless or --record");
        return runner::kExitUsage;
      }
    }
  }
  if (*fps_option) options.fps = fps;

  for (const std::string& list : keys) {
    auto parsed = hosts::ParseScriptedInput(list);
    if (!parsed) {
      ReportUsageError(err, parsed.error().message);
      return runner::kExitUsage;
    }
    options.keys.insert(options.keys.end(), parsed->begin(), parsed->end());
  }
  for (const std::string& item : screenshots_at) {
    auto parsed = hosts::ParseTimedScreenshot(item);
    if (!parsed) {
      ReportUsageError(err, parsed.error().message);
      return runner::kExitUsage;
    }
    options.screenshots_at.push_back(std::move(*parsed));
  }
  if (!screenshot.empty()) options.screenshot = screenshot;
  if (!log.empty()) options.log = log;
  if (*max_ticks_option) options.max_ticks = max_ticks;
  if (*passes_option) options.passes = passes;
  options.adapter = platform::AdapterKindFromName(adapter).value_or(options.adapter);
  options.speed = platform::SpeedFromName(speed).value_or(options.speed);
  options.mouse = !no_mouse;
  options.square_pixels = aspect == "square";
  return options;
}

}  // namespace vortelle::app
