#include "app/command_line.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "app/demo_directory.hpp"
#include "app/version.hpp"
#include "platform/dos.hpp"
#include "platform/text.hpp"
#include "runner/exit_codes.hpp"

namespace vortelle::app {

namespace {

// --scale beyond this is no size for a window on any desktop.
constexpr int kLargestScale = 16;

// What the player itself does with keys in the window. The show never sees these.
constexpr const char* kPlayerKeys =
    "Keys in the window, taken by the player and never passed to the show:\n"
    "  Ctrl+Q               quit at once, even during the splash screen or an effect\n"
    "  Pause or Ctrl+P      pause and resume the show's clock\n"
    "  Ctrl+F (held)        fast forward: drawing and waits at full speed\n"
    "  Ctrl+S               save the screen as a numbered PNG in the current directory\n"
    "  Alt+Enter or F11     full screen on and off\n"
    "Every other key, and the mouse, reach the show; Esc during a wait ends it.\n";

// Option help without the option library's notation: only the value's name after the option.
class PlainFormatter : public CLI::Formatter {
 public:
  std::string make_option_opts(const CLI::Option* option) const override {
    if (option->get_type_size() == 0 || option->get_type_name().empty()) return {};
    return " " + option->get_type_name();
  }
};

std::string JoinNames(const std::vector<std::string>& names) {
  std::string text;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
    text += names[i];
  }
  return text;
}

// A value the option library took as text, read here so that a bad one is named with its option
// and what the option takes.
class ValueReader {
 public:
  explicit ValueReader(std::ostream& err) : err_(err) {}
  bool failed() const { return failed_; }

  template <typename T>
  void Number(const char* option, const std::string& text, T low, T high, T& into) {
    if (text.empty()) return;
    int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    bool ok = ec == std::errc() && end == text.data() + text.size() && value >= int64_t{low} &&
              value <= int64_t{high};
    if (!ok) {
      Fail(std::string(option) + " " + text + ": give a whole number from " + std::to_string(low) +
           " to " + std::to_string(high));
      return;
    }
    into = static_cast<T>(value);
  }

  void Choice(const char* option, const std::string& text, const std::vector<std::string>& names) {
    if (std::find(names.begin(), names.end(), text) != names.end()) return;
    Fail(std::string(option) + " " + text + ": give " + JoinNames(names));
  }

  // A file the player writes: a name with a control character (an escape sequence, a line break,
  // a tab) is refused rather than created, since it would show as something else in every
  // listing and message. The name is shown with those bytes written as \xNN.
  void OutputName(const char* option, const std::string& name) {
    if (platform::HasControlCharacters(name)) {
      Fail(std::string(option) + " " + platform::EscapeUnprintable(name) +
           ": the name holds a control character");
    }
  }

  void Fail(const std::string& what) {
    if (!failed_) ReportUsageError(err_, what);
    failed_ = true;
  }

 private:
  std::ostream& err_;
  bool failed_ = false;
};

}  // namespace

void ReportUsageError(std::ostream& err, const std::string& what) {
  err << "vortelle: " << what << "\nRun 'vortelle --help' for usage.\n";
}

platform::MachineOptions MachineOptionsFor(const AppOptions& options, std::ostream& out,
                                           std::ostream& err) {
  platform::MachineOptions machine_options;
  machine_options.adapter = options.adapter;
  machine_options.mouse_installed = options.mouse;
  machine_options.free_memory = options.free_memory;
  machine_options.speed = options.speed;
  machine_options.directory = options.directory;
  machine_options.root = options.root;
  machine_options.out = &out;
  machine_options.err = &err;
  return machine_options;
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
  const AppOptions defaults;
  CLI::App cli{"Plays a picture show script on an emulated EGA/VGA PC.", "vortelle"};
  cli.formatter(std::make_shared<PlainFormatter>());
  cli.footer(kPlayerKeys);
  cli.set_version_flag("--version", VersionText());

  cli.add_option("SCRIPT", options.script,
                 "The show script (default VORTELLE.SPT), found whatever the case of its name. "
                 "A path to a script elsewhere plays the show in that script's directory")
      ->type_name("FILE");
  std::string directory;
  CLI::Option* directory_option =
      cli.add_option("-C,--directory", directory,
                     "Play the show in DIR: its pictures and font are read from there")
          ->type_name("DIR");
  std::string root;
  cli.add_option("--root", root,
                 "The folder the emulated drive C: stands for (default: the show's directory, "
                 "which must lie inside it); the show reads nothing outside it")
      ->type_name("DIR");
  bool demo = false;
  cli.add_flag("--demo", demo, "Play the demo show that comes with vortelle");
  cli.add_flag("--headless", options.headless,
               "No window: a virtual clock that jumps instead of waiting, as fast as it goes");
  std::string aspect = "4:3";
  cli.add_option("--aspect", aspect,
                 "Window and recordings: 4:3 (default) stretches the 350 rows as the monitors of "
                 "the time did; square shows one pixel per pixel")
      ->type_name("4:3|square");
  std::string scale;
  cli.add_option("--scale", scale,
                 "Window: the starting size, N x 640 pixels wide (default: the largest that fits "
                 "the desktop)")
      ->type_name("N");
  cli.add_flag("--fullscreen", options.fullscreen,
               "Window: start in full screen (Alt+Enter or F11 switches)");
  std::string screenshot;
  cli.add_option("--screenshot", screenshot,
                 "When the show ends, write its last graphics screen as a PNG")
      ->type_name("FILE");
  std::vector<std::string> screenshots_at;
  cli.add_option("--screenshot-at", screenshots_at,
                 "Write the screen as a PNG when the tick count first reaches TICK; repeatable")
      ->type_name("TICK=FILE");
  std::vector<std::string> keys;
  cli.add_option("--keys", keys,
                 "With --headless or --record: scripted input, EVENT@TICK items separated by "
                 "commas, such as SPACE@200,LEFT@300-310")
      ->type_name("LIST");
  std::string pause_ticks;
  cli.add_option("--pause-ticks", pause_ticks,
                 "With --headless or --record: a wait for input that gets none within N ticks "
                 "goes on as if a key were pressed (default " +
                     std::to_string(defaults.pause_ticks) + "; 0: never)")
      ->type_name("N");
  std::string max_ticks;
  cli.add_option("--max-ticks", max_ticks, "End the show as Esc does when the tick count reaches N")
      ->type_name("N");
  std::string passes;
  cli.add_option("--passes", passes,
                 "End the show instead of starting pass N+1 through LOOP (default: 1 headless, no "
                 "limit in the window)")
      ->type_name("N");
  std::string log;
  cli.add_option("--log", log,
                 "Write a line for every script line as it runs, and how the show ended")
      ->type_name("FILE");
  std::string adapter(platform::AdapterKindName(options.adapter));
  cli.add_option("--adapter", adapter,
                 "The emulated display adapter: " + JoinNames(platform::AdapterKindNames()) +
                     " (default " + adapter + ")")
      ->type_name("KIND");
  bool no_mouse = false;
  cli.add_flag("--no-mouse", no_mouse, "The emulated PC has no mouse driver");
  std::string speed(platform::SpeedName(options.speed));
  cli.add_option("--speed", speed,
                 "Emulated drawing speed: " + JoinNames(platform::SpeedNames()) + " (default " +
                     speed + ")")
      ->type_name("SPEED");
  std::string free_memory;
  cli.add_option("--free-memory", free_memory,
                 "The emulated PC's free memory for pictures (default " +
                     std::to_string(defaults.free_memory) + ")")
      ->type_name("BYTES");
  cli.add_flag("--quiet", options.quiet,
               "No warnings about the show's pictures and script while it plays, and no progress "
               "line while it records");
  cli.add_flag("--check", options.check,
               "Report the show's mistakes without playing it: FILE:LINE:COLUMN messages, exit 1 "
               "on an error");
  cli.add_flag("--run", options.run,
               "With --check: also play the show on the virtual clock and report what only "
               "playing finds and how long the show lasts");
  cli.add_flag("--strict", options.strict, "With --check: warnings count as errors");
  std::string record;
  CLI::Option* record_option =
      cli.add_option("--record", record,
                     "Record the show to FILE on the virtual clock: .gif, .mp4, .webm, .y4m, or "
                     "numbered PNG frames such as frames/%05d.png; - is standard output")
          ->type_name("FILE");
  const std::vector<std::string> format_names(std::begin(hosts::kRecordFormatNames),
                                              std::end(hosts::kRecordFormatNames));
  std::string format;
  cli.add_option("--format", format,
                 "With --record: the format when FILE does not say it: " + JoinNames(format_names))
      ->type_name("FORMAT");
  std::string fps;
  cli.add_option("--fps", fps,
                 "With --record: frames a second of video, Y4M and PNG frames (default " +
                     std::to_string(hosts::kDefaultRecordFps) +
                     "); the most a GIF may have (at most " +
                     std::to_string(hosts::kMostGifFps) + ")")
      ->type_name("N");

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

  ValueReader values(err);
  constexpr uint32_t kLastTick = std::numeric_limits<uint32_t>::max();
  values.Choice("--aspect", aspect, {"4:3", "square"});
  values.Number("--scale", scale, 1, kLargestScale, options.scale);
  values.Number("--pause-ticks", pause_ticks, uint32_t{0}, kLastTick, options.pause_ticks);
  if (!max_ticks.empty()) {
    options.max_ticks.emplace();
    values.Number("--max-ticks", max_ticks, uint32_t{0}, kLastTick, *options.max_ticks);
  }
  if (!passes.empty()) {
    options.passes.emplace();
    values.Number("--passes", passes, 1, std::numeric_limits<int>::max(), *options.passes);
  }
  values.Number("--free-memory", free_memory, int64_t{0}, platform::Dos::kLargestFreeMemory,
                options.free_memory);
  values.Choice("--adapter", adapter, platform::AdapterKindNames());
  values.Choice("--speed", speed, platform::SpeedNames());
  if (!format.empty()) values.Choice("--format", format, format_names);
  uint32_t frames_a_second = 0;
  values.Number("--fps", fps, uint32_t{1}, hosts::kMostRecordFps, frames_a_second);
  // A recording plays on the virtual clock, as --headless does.
  const bool recording = record_option->count() > 0;
  if (recording) options.headless = true;
  if (!keys.empty() && !options.headless) {
    values.Fail("--keys: scripted input needs --headless or --record");
  }
  if (!pause_ticks.empty() && !options.headless) {
    values.Fail("--pause-ticks needs --headless or --record");
  }
  values.OutputName("--screenshot", screenshot);
  for (const std::string& item : screenshots_at) values.OutputName("--screenshot-at", item);
  values.OutputName("--log", log);
  if (record != "-") values.OutputName("--record", record);
  if (!recording && (!format.empty() || !fps.empty())) {
    values.Fail(std::string(format.empty() ? "--fps" : "--format") + " goes with --record");
  }
  if (recording && options.check) values.Fail("--record and --check do not go together");
  if ((options.run || options.strict) && !options.check) {
    values.Fail(std::string(options.run ? "--run" : "--strict") + " goes with --check");
  }
  if (demo && *directory_option) values.Fail("--demo plays the demo in its own directory; -C too");
  if (*directory_option) {
    std::error_code fs_error;
    if (!std::filesystem::is_directory(directory, fs_error)) {
      values.Fail(
          "-C " + directory + ": " +
          (std::filesystem::exists(directory, fs_error) ? "not a directory" : "no such directory"));
    }
    options.directory = directory;
  }
  std::error_code root_error;
  if (!root.empty() && !std::filesystem::is_directory(root, root_error)) {
    values.Fail("--root " + root + ": no such directory");
  }
  if (values.failed()) return runner::kExitUsage;

  if (demo) {
    platform::Result<std::filesystem::path> demo_directory = FindDemoDirectory();
    if (!demo_directory) {
      err << "vortelle: --demo: " << demo_directory.error().message << '\n';
      return runner::kExitShowFailure;
    }
    options.directory = *demo_directory;
  } else if (!*directory_option) {
    // A script named by its path, as a file manager or a shell's completion gives it, plays in
    // its own directory, where its pictures and font are; a missing one is reported with the
    // script, before the show.
    const std::filesystem::path script = options.script;
    if (script.has_parent_path() && script.has_filename()) {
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
  if (recording) {
    std::optional<std::string> why = RecordTarget(record, format, &options);
    if (why) {
      ReportUsageError(err, *why);
      return runner::kExitUsage;
    }
    if (!fps.empty()) options.fps = frames_a_second;
  }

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
  options.adapter = platform::AdapterKindFromName(adapter).value_or(options.adapter);
  options.speed = platform::SpeedFromName(speed).value_or(options.speed);
  options.mouse = !no_mouse;
  options.square_pixels = aspect == "square";
  return options;
}

}  // namespace vortelle::app
