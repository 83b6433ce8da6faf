/*
 * Turns the program's arguments into AppOptions in fixed stages, each returning an Outcome so that
 * the first failure ends the parse with its message. Declaring binds the flags and the script
 * straight into AppOptions, while every option that takes a value lands as text in TypedOptions.
 * After the option library parses, Validate reads and ranges that text and checks which options
 * need or exclude others. Resolve settles where the show is, what drive C: stands for, the
 * recording's format and the input lists. CheckVideoOptions runs last, since it needs the format
 * Resolve chose, and MachineOptionsFor copies the settled choices into the emulated machine's
 * options.
 */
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
    "  Ctrl+Left/Right      seek 5 seconds back or forward (replayed from the start)\n"
    "  Ctrl+Home            seek to the start\n"
    "  Ctrl+PgUp/PgDn       seek to the previous or next FADE or CLR line\n"
    "  Ctrl+, and Ctrl+.    while paused: one tick back or forward\n"
    "  Ctrl+[ and Ctrl+]    half or double speed (0.25x to 8x)\n"
    "  Ctrl+S               save the screen as a numbered PNG in the current directory\n"
    "  Alt+Enter or F11     full screen on and off\n"
    "Every other key, and the mouse, reach the show; Esc during a wait ends it.\n"
    "Moving the mouse or pressing a key shows a timeline along the bottom for 2\n"
    "seconds (the position, the length, a mark for each chapter); a click seeks there.\n";

// Option help without the option library's notation: only the value's name after the option.
class PlainFormatter : public CLI::Formatter {
 public:
  // Flags have a type size of 0 and show nothing after the option. An option with a value shows
  // only its type name, so the help lists --scale N.
  std::string make_option_opts(const CLI::Option* option) const override {
    if (option->get_type_size() == 0 || option->get_type_name().empty()) return {};
    return " " + option->get_type_name();
  }
};

// Joins names with commas and a final "or": {"a", "b", "c"} gives "a, b or c". A single name stays
// as it is, and an empty list gives an empty text.
std::string JoinNames(const std::vector<std::string>& names) {
  std::string text;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
    text += names[i];
  }
  return text;
}

// The command line as typed: what the options that take a value were given, before it is
// checked, and whether the options that decide where the show is were given at all.
struct TypedOptions {
  std::string script_choice;
  std::string directory;
  // Filled after parsing from the option library's count, not bound to the option, so that a -C
  // given an empty text still counts as given.
  bool directory_given = false;
  std::string root;
  bool demo = false;
  // Starts as the default's text, so an absent --aspect passes CheckChoice just as a typed one
  // does.
  std::string aspect = "4:3";
  // An empty text in these strings means the option was not given, and the reading below then
  // leaves the AppOptions default in place.
  std::string scale;
  std::string screenshot;
  std::vector<std::string> screenshots_at;
  std::vector<std::string> keys;
  std::string pause_ticks;
  std::string max_ticks;
  std::string passes;
  std::string log;
  std::string adapter;
  bool no_mouse = false;
  std::string speed;
  std::string free_memory;
  std::string record;
  // Set like directory_given, from the count of --record, so --record with an empty name still
  // counts as a recording.
  bool recording = false;
  std::string format;
  std::string fps;
  std::string quality;
  std::string height;
  std::string chroma;
  std::string codec;
};

// A copy of the format names as a vector, for JoinNames and CheckChoice.
std::vector<std::string> FormatNames() {
  return {std::begin(hosts::kRecordFormatNames), std::end(hosts::kRecordFormatNames)};
}

// Declaring: the options in the order --help lists them, bound to where their values go.

void DeclareShow(CLI::App& cli, TypedOptions& typed, AppOptions& options) {
  // The positional SCRIPT goes straight into options.script. ResolveDirectory later opens it as a
  // folder or a zip, or splits it into directory and name.
  cli.add_option("SCRIPT", options.script,
                 "The show script (default VORTELLE.SPT), found whatever the case of its name. "
                 "A path to a script elsewhere plays the show in that script's directory; a "
                 "folder or a .zip of a show plays the show in it")
      ->type_name("FILE");
  cli.add_option("--script", typed.script_choice,
                 "With a folder or a zip that holds several scripts: the one to play, by its path "
                 "in it or its name")
      ->type_name("NAME");
  cli.add_option("-C,--directory", typed.directory,
                 "Play the show in DIR: its pictures and font are read from there")
      ->type_name("DIR");
  cli.add_option("--root", typed.root,
                 "The folder the emulated drive C: stands for (default: the show's directory, "
                 "which must lie inside it); the show reads nothing outside it")
      ->type_name("DIR");
  cli.add_flag("--demo", typed.demo, "Play the demo show that comes with vortelle");
  // Bound straight into AppOptions; Validate also turns it on for any recording.
  cli.add_flag("--headless", options.headless,
               "No window: a virtual clock that jumps instead of waiting, as fast as it goes");
}

void DeclareWindow(CLI::App& cli, TypedOptions& typed, AppOptions& options) {
  cli.add_option("--aspect", typed.aspect,
                 "Window and recordings: 4:3 (default) stretches the 350 rows as the monitors of "
                 "the time did; square shows one pixel per pixel")
      ->type_name("4:3|square");
  cli.add_option("--scale", typed.scale,
                 "Window: the starting size, N x 640 pixels wide (default: the largest that fits "
                 "the desktop)")
      ->type_name("N");
  cli.add_flag("--fullscreen", options.fullscreen,
               "Window: start in full screen (Alt+Enter or F11 switches)");
  cli.add_flag("--watch", options.watch,
               "Window: reload the show when its script, a picture or the font is written, at "
               "the same moment (or the first changed line), with the checker's report");
}

void DeclareRun(CLI::App& cli, TypedOptions& typed) {
  // A default-made AppOptions, used only to print the default values in the help text.
  const AppOptions defaults;
  cli.add_option("--screenshot", typed.screenshot,
                 "When the show ends, write its last graphics screen as a PNG")
      ->type_name("FILE");
  // allow_extra_args(false) makes each --screenshot-at take a single value, so a second screenshot
  // needs the option again; --keys below works the same way.
  cli.add_option("--screenshot-at", typed.screenshots_at,
                 "Write the screen as a PNG when the tick count first reaches TICK; repeatable")
      ->type_name("TICK=FILE")
      ->allow_extra_args(false);
  cli.add_option("--keys", typed.keys,
                 "With --headless or --record: scripted input, EVENT@TICK items separated by "
                 "commas, such as SPACE@200,LEFT@300-310; repeatable")
      ->type_name("LIST")
      ->allow_extra_args(false);
  cli.add_option("--pause-ticks", typed.pause_ticks,
                 "With --headless or --record: a wait for input that gets none within N ticks "
                 "goes on as if a key were pressed (default " +
                     std::to_string(defaults.pause_ticks) + "; 0: never)")
      ->type_name("N");
  cli.add_option("--max-ticks", typed.max_ticks,
                 "End the show as Esc does when the tick count reaches N")
      ->type_name("N");
  cli.add_option("--passes", typed.passes,
                 "End the show instead of starting pass N+1 through LOOP (default: 1 headless, no "
                 "limit in the window)")
      ->type_name("N");
  cli.add_option("--log", typed.log,
                 "Write a line for every script line as it runs, and how the show ended")
      ->type_name("FILE");
}

void DeclareMachine(CLI::App& cli, TypedOptions& typed) {
  const AppOptions defaults;
  // The default's name is put in the text before parsing. An absent --adapter then passes
  // CheckChoice and maps back to the default in Resolve. --speed below works the same way.
  typed.adapter = platform::AdapterKindName(defaults.adapter);
  cli.add_option("--adapter", typed.adapter,
                 "The emulated display adapter: " + JoinNames(platform::AdapterKindNames()) +
                     " (default " + typed.adapter + ")")
      ->type_name("KIND");
  cli.add_flag("--no-mouse", typed.no_mouse, "The emulated PC has no mouse driver");
  typed.speed = platform::SpeedName(defaults.speed);
  cli.add_option("--speed", typed.speed,
                 "Emulated drawing speed: " + JoinNames(platform::SpeedNames()) + " (default " +
                     typed.speed + ")")
      ->type_name("SPEED");
  cli.add_option("--free-memory", typed.free_memory,
                 "The emulated PC's free memory for pictures (default " +
                     std::to_string(defaults.free_memory) + ")")
      ->type_name("BYTES");
}

void DeclareModes(CLI::App& cli, TypedOptions& typed, AppOptions& options) {
  cli.add_flag("--quiet", options.quiet,
               "No warnings about the show's pictures and script while it plays, and no progress "
               "line while it records");
  cli.add_flag("--check", options.check,
               "Report the show's mistakes without playing it: FILE:LINE:COLUMN messages, exit 1 "
               "on an error");
  cli.add_flag("--run", options.run,
               "With --check: also play the show on the virtual clock as --headless plays it "
               "and report what only playing finds and how long the show lasts");
  cli.add_flag("--strict", options.strict, "With --check: warnings count as errors");
  cli.add_option("--record", typed.record,
                 "Record the show to FILE on the virtual clock: .gif, .mp4, .webm, .y4m, or "
                 "numbered PNG frames such as frames/%05d.png; - is standard output")
      ->type_name("FILE");
  cli.add_option("--format", typed.format,
                 "With --record: the format when FILE does not say it: " + JoinNames(FormatNames()))
      ->type_name("FORMAT");
  cli.add_option("--fps", typed.fps,
                 "With --record: frames a second of Y4M and PNG frames (default " +
                     std::to_string(hosts::kDefaultRecordFps) +
                     "), and of MP4 and WebM at a steady rate instead of a frame at each change; "
                     "the most a GIF may have (at most " +
                     std::to_string(hosts::kMostGifFps) + ")")
      ->type_name("N");
  cli.add_option("--quality", typed.quality,
                 "With a video recording: high, medium (default) or small, the encoder's "
                 "quality for the size")
      ->type_name("Q");
  cli.add_option("--height", typed.height,
                 "With a video or Y4M recording: 1080, 720 or 2160 rows (default 1080 at 4:3, "
                 "700 with --aspect square)")
      ->type_name("ROWS");
  cli.add_option("--chroma", typed.chroma,
                 "With a video or Y4M recording: the colour resolution, 420 (default: half the "
                 "rows and columns, which every player plays) or 444 (each sample its own colour, "
                 "exact at 4:3 too; not every player takes it)")
      ->type_name("SAMPLING");
  cli.add_option("--codec", typed.codec,
                 "With a video recording: av1 (AV1 in MP4 or WebM) instead of H.264 in MP4 and "
                 "VP9 in WebM")
      ->type_name("CODEC");
}

void DeclareSeek(CLI::App& cli, AppOptions& options) {
  // Builds one callback per option, which parses the moment as the option is read. A bad moment
  // throws CLI::ValidationError, a kind of CLI::ParseError, which ParseArguments turns into a
  // usage error naming the option. The callback holds a reference to the optional inside options,
  // which outlives the parse.
  auto moment = [](std::optional<ShowMoment>& into, const char* option) {
    return [&into, option](const std::string& text) {
      platform::Result<ShowMoment> read = ParseShowMoment(text);
      if (!read) throw CLI::ValidationError(std::string(option) + " " + read.error().message);
      into = *read;
    };
  };
  cli.add_option_function<std::string>(
         "--start-at", moment(options.start_at, "--start-at"),
         "Take the show up at TIME (seconds, m:ss, or line:N for the first time line N runs): "
         "it plays unseen at full speed up to there")
      ->type_name("TIME");
  cli.add_option_function<std::string>("--stop-at", moment(options.stop_at, "--stop-at"),
                                       "With --record: end the recording at TIME")
      ->type_name("TIME")
      ->needs("--record");
}

void Declare(CLI::App& cli, TypedOptions& typed, AppOptions& options) {
  cli.formatter(std::make_shared<PlainFormatter>());
  cli.footer(kPlayerKeys);
  cli.set_version_flag("--version", VersionText());
  DeclareShow(cli, typed, options);
  DeclareWindow(cli, typed, options);
  DeclareRun(cli, typed);
  DeclareMachine(cli, typed);
  DeclareModes(cli, typed, options);
  DeclareSeek(cli, options);
}

// What the option library makes of the arguments; --help and --version end the program here.
Outcome<void> ParseArguments(CLI::App& cli, int argc, const char* const* argv) {
  // --help and --version come out of parse as exceptions, and each becomes a finished outcome
  // holding the text to print. Every other parse error becomes a usage error carrying the
  // library's message.
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    return Done(cli.help());
  } catch (const CLI::CallForVersion& version) {
    return Done(std::string(version.what()) + '\n');
  } catch (const CLI::ParseError& error) {
    return UsageError(error.what());
  }
  return {};
}

// Validating: each value the option library took as text, read here so that a bad one is named
// with its option and what the option takes. The first wrong value ends the program.

// A whole number from `low` to `high`, into `into`; nothing when the option was not given.
template <typename T>
Outcome<void> ReadNumber(const char* option, const std::string& text, T low, T high, T& into) {
  // An empty text means the option was absent, and `into` keeps its default.
  if (text.empty()) return {};
  int64_t value = 0;
  // from_chars reads into int64_t, and the whole text must be consumed, so "12x", "1.5", " 3" and
  // "+3" are refused, as is a number too large for int64_t. The range test is also done in
  // int64_t, so with low 0 a "-1" is refused instead of wrapping round.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  bool ok = ec == std::errc() && end == text.data() + text.size() && value >= int64_t{low} &&
            value <= int64_t{high};
  if (!ok) {
    return UsageError(std::string(option) + " " + text + ": give a whole number from " +
                      std::to_string(low) + " to " + std::to_string(high));
  }
  // The value lies between low and high, so it fits in T.
  into = static_cast<T>(value);
  return {};
}

// For options with no default: the optional stays empty when the option is absent, and takes the
// value only once it has been read and ranged.
template <typename T>
Outcome<void> ReadNumber(const char* option, const std::string& text, T low, T high,
                         std::optional<T>& into) {
  if (text.empty()) return {};
  T value{};
  VORTELLE_TRY(ReadNumber(option, text, low, high, value));
  into = value;
  return {};
}

Outcome<void> CheckChoice(const char* option, const std::string& text,
                          const std::vector<std::string>& names) {
  // An exact, case-sensitive match with one of the names.
  if (std::find(names.begin(), names.end(), text) != names.end()) return {};
  return UsageError(std::string(option) + " " + text + ": give " + JoinNames(names));
}

// A file the player writes: a name with a control character (an escape sequence, a line break,
// a tab) is refused rather than created, since it would show as something else in every
// listing and message. The name is shown with those bytes written as \xNN.
Outcome<void> CheckOutputName(const char* option, const std::string& name) {
  if (!platform::HasControlCharacters(name)) return {};
  return UsageError(std::string(option) + " " + platform::EscapeUnprintable(name) +
                    ": the name holds a control character");
}

Outcome<void> ReadValues(const TypedOptions& typed, AppOptions& options) {
  // The tick options take any uint32_t value, 0 included.
  constexpr uint32_t kLastTick = std::numeric_limits<uint32_t>::max();
  VORTELLE_TRY(CheckChoice("--aspect", typed.aspect, {"4:3", "square"}));
  VORTELLE_TRY(ReadNumber("--scale", typed.scale, 1, kLargestScale, options.scale));
  VORTELLE_TRY(
      ReadNumber("--pause-ticks", typed.pause_ticks, uint32_t{0}, kLastTick, options.pause_ticks));
  VORTELLE_TRY(
      ReadNumber("--max-ticks", typed.max_ticks, uint32_t{0}, kLastTick, options.max_ticks));
  VORTELLE_TRY(
      ReadNumber("--passes", typed.passes, 1, std::numeric_limits<int>::max(), options.passes));
  VORTELLE_TRY(ReadNumber("--free-memory", typed.free_memory, int64_t{0},
                          platform::Dos::kLargestFreeMemory, options.free_memory));
  // --adapter and --speed always hold a name here, either typed or the default's put there by
  // DeclareMachine.
  VORTELLE_TRY(CheckChoice("--adapter", typed.adapter, platform::AdapterKindNames()));
  VORTELLE_TRY(CheckChoice("--speed", typed.speed, platform::SpeedNames()));
  // --format is only checked here; ResolveRecording turns the name into a format.
  if (!typed.format.empty()) VORTELLE_TRY(CheckChoice("--format", typed.format, FormatNames()));
  if (!typed.quality.empty()) {
    VORTELLE_TRY(
        CheckChoice("--quality", typed.quality,
                    {std::begin(hosts::kVideoQualityNames), std::end(hosts::kVideoQualityNames)}));
    // The text was just checked against the same name list, so the lookup has a value.
    options.video_quality = *hosts::VideoQualityFromName(typed.quality);
  }
  if (!typed.height.empty()) {
    VORTELLE_TRY(CheckChoice("--height", typed.height, {"1080", "720", "2160"}));
    // The text is one of three checked numerals, so stoi reads it whole.
    options.video_height = std::stoi(typed.height);
  }
  if (!typed.chroma.empty()) {
    VORTELLE_TRY(CheckChoice("--chroma", typed.chroma, {"420", "444"}));
    // "420" leaves the default colour resolution as it is.
    if (typed.chroma == "444") options.video_chroma = hosts::Chroma::Full;
  }
  if (!typed.codec.empty()) {
    VORTELLE_TRY(CheckChoice("--codec", typed.codec, {"av1"}));
    options.video_codec = hosts::VideoCodec::Av1;
  }
  // Read whether or not there is a recording; without one, it is refused below.
  VORTELLE_TRY(ReadNumber("--fps", typed.fps, uint32_t{1}, hosts::kMostRecordFps, options.fps));
  return {};
}

// The video options need a recording of a format they change.
Outcome<void> CheckVideoOptions(const TypedOptions& typed, const AppOptions& options) {
  // video means a recording to MP4 or WebM, and scaled adds Y4M. With no recording both are false,
  // so every option tested below is refused.
  const bool video = typed.recording && (options.record_format == hosts::RecordFormat::Mp4 ||
                                         options.record_format == hosts::RecordFormat::WebM);
  const bool scaled =
      video || (typed.recording && options.record_format == hosts::RecordFormat::Y4m);
  for (const auto& [name, text] :
       {std::pair{"--quality", &typed.quality}, std::pair{"--codec", &typed.codec}}) {
    // The pairs are tested in order, so the message names the first of the two that was given
    // without a fitting recording.
    if (!text->empty() && !video)
      return UsageError(std::string(name) + " goes with an MP4 or WebM --record");
  }
  for (const auto& [name, text] :
       {std::pair{"--height", &typed.height}, std::pair{"--chroma", &typed.chroma}}) {
    if (!text->empty() && !scaled)
      return UsageError(std::string(name) + " goes with an MP4, WebM or Y4M --record");
  }
  // The AV1 encoder takes 4:2:0 frames only.
  if (options.video_chroma == hosts::Chroma::Full &&
      options.video_codec == hosts::VideoCodec::Av1) {
    return UsageError("--chroma 444 goes with H.264 and VP9, not with --codec av1");
  }
  return {};
}

// The options that need others, or rule them out.
Outcome<void> CheckCombinations(const TypedOptions& typed, const AppOptions& options) {
  // By now Validate has turned headless on for any recording, so --record satisfies these two
  // tests just as --headless does.
  if (!typed.keys.empty() && !options.headless) {
    return UsageError("--keys: scripted input needs --headless or --record");
  }
  if (!typed.pause_ticks.empty() && !options.headless) {
    return UsageError("--pause-ticks needs --headless or --record");
  }
  VORTELLE_TRY(CheckOutputName("--screenshot", typed.screenshot));
  for (const std::string& item : typed.screenshots_at) {
    VORTELLE_TRY(CheckOutputName("--screenshot-at", item));
  }
  VORTELLE_TRY(CheckOutputName("--log", typed.log));
  // "-" stands for standard output, not a file, so it is not checked as a name.
  if (typed.record != "-") VORTELLE_TRY(CheckOutputName("--record", typed.record));
  // When both are given without a recording, only --format is named.
  if (!typed.recording && (!typed.format.empty() || !typed.fps.empty())) {
    return UsageError(std::string(typed.format.empty() ? "--fps" : "--format") +
                      " goes with --record");
  }
  if (typed.recording && options.check) {
    return UsageError("--record and --check do not go together");
  }
  // When both are given without --check, only --run is named.
  if ((options.run || options.strict) && !options.check) {
    return UsageError(std::string(options.run ? "--run" : "--strict") + " goes with --check");
  }
  if (typed.demo && typed.directory_given) {
    return UsageError("--demo plays the demo in its own directory; -C too");
  }
  if (typed.directory_given) {
    std::error_code fs_error;
    // exists tells the two messages apart: a path that is there but is not a folder, or nothing at
    // all.
    if (!std::filesystem::is_directory(typed.directory, fs_error)) {
      return UsageError("-C " + typed.directory + ": " +
                        (std::filesystem::exists(typed.directory, fs_error) ? "not a directory"
                                                                            : "no such directory"));
    }
  }
  std::error_code root_error;
  if (!typed.root.empty() && !std::filesystem::is_directory(typed.root, root_error)) {
    return UsageError("--root " + typed.root + ": no such directory");
  }
  return {};
}

// ReadValues comes first, so a bad value is reported before any combination. A recording then
// forces headless before CheckCombinations tests the options that need it.
Outcome<void> Validate(const TypedOptions& typed, AppOptions& options) {
  VORTELLE_TRY(ReadValues(typed, options));
  // A recording plays on the virtual clock, as --headless does.
  if (typed.recording) options.headless = true;
  return CheckCombinations(typed, options);
}

// Resolving: where the show is, what the emulated drive C: holds, and the lists.

// A show given as its folder or its zip: the script --script names, its only one, or, in the
// window, the one the viewer chooses; headless, several are a usage error that names them.
Outcome<void> ResolveShowSource(const TypedOptions& typed, ShowSource source, AppOptions& options) {
  // The name as given, with control bytes written as \xNN, for every message below.
  const std::string shown = platform::EscapeUnprintable(source.given);
  // A source with files is a zip, as the message says; a root applies only to a show on the disk.
  if (source.files && !typed.root.empty()) {
    return UsageError("--root goes with a show on the disk, not with a zip (" + shown + ")");
  }
  // Failure rather than UsageError: the arguments are well formed, but the show holds no script.
  if (source.scripts.empty()) return Failure(shown + " holds no show script (a .SPT file)");
  std::optional<std::string> chosen;
  if (!typed.script_choice.empty()) {
    chosen = MatchScript(source.scripts, typed.script_choice);
    if (!chosen) {
      return UsageError("--script " + platform::EscapeUnprintable(typed.script_choice) + ": " +
                        shown + " holds no such script; it holds " + ListScripts(source.scripts));
    }
  } else if (source.scripts.size() == 1) {
    // With no --script, a single script is taken without asking.
    chosen = source.scripts.front();
  }
  // source is moved into options here, so everything after this reads options.source.
  options.source = std::move(source);
  if (chosen) {
    PlayScriptOf(*options.source, *chosen, options);
    return {};
  }
  // Neither headless playing nor checking can ask the viewer, so several scripts with no choice
  // made are an error there.
  if (options.headless || options.check) {
    return UsageError(shown + " holds " + std::to_string(options.source->scripts.size()) +
                      " scripts: " + ListScripts(options.source->scripts) +
                      "; choose one with --script NAME");
  }
  // The window asks the viewer which script to play.
  options.choose_script = true;
  return {};
}

// Where the show is: the demo's directory, -C, the folder or the zip given as the show, or the
// directory of a script named by its path.
Outcome<void> ResolveDirectory(const TypedOptions& typed, AppOptions& options) {
  // --script picks a script inside a folder or a zip, which --demo and -C never give.
  if (!typed.script_choice.empty() && (typed.demo || typed.directory_given)) {
    return UsageError("--script goes with a show given as a folder or a zip, not with " +
                      std::string(typed.demo ? "--demo" : "-C"));
  }
  if (typed.demo) {
    platform::Result<std::filesystem::path> demo_directory = FindDemoDirectory();
    if (!demo_directory) return Failure("--demo: " + demo_directory.error().message);
    options.directory = *demo_directory;
  } else if (typed.directory_given) {
    options.directory = typed.directory;
  } else {
    // An empty optional means SCRIPT is neither a folder nor a zip, so it is taken as a script's
    // name or path.
    VORTELLE_TRY_ASSIGN(std::optional<ShowSource> source, OpenShowSource(options.script));
    if (source) return ResolveShowSource(typed, std::move(*source), options);
    if (!typed.script_choice.empty()) {
      return UsageError("--script goes with a show given as a folder or a zip");
    }
    // A script named by its path, as a file manager or a shell's completion gives it, plays in
    // its own directory, where its pictures and font are; a missing one is reported with the
    // script, before the show.
    const std::filesystem::path script = options.script;
    // shows/a/X.SPT plays X.SPT in shows/a. A bare X.SPT has no parent path and is left as it is,
    // and a path ending in a slash has no filename and is also left whole.
    if (script.has_parent_path() && script.has_filename()) {
      options.directory = script.parent_path();
      options.script = script.filename().string();
    }
  }
  return {};
}

// The folder the emulated drive C: stands for, which must hold the show's directory.
Outcome<void> ResolveRoot(const TypedOptions& typed, AppOptions& options) {
  if (typed.root.empty()) return {};
  std::error_code fs_error;
  const std::filesystem::path real_root = std::filesystem::canonical(typed.root, fs_error);
  const std::filesystem::path real_directory =
      std::filesystem::canonical(options.directory, fs_error);
  // Both paths are canonical, so links and .. parts are resolved before the comparison. With root
  // /s, /s/show gives show and /s itself gives ., and both are accepted. /t gives ../t and is
  // refused, as is an empty result, which lexically_relative gives when the two paths cannot be
  // related.
  const std::filesystem::path inside = real_directory.lexically_relative(real_root);
  if (fs_error || inside.empty() || *inside.begin() == "..") {
    return UsageError("--root: the show's directory " + options.directory.string() +
                      " is not inside " + typed.root);
  }
  // The canonical root is kept, not the text as typed.
  options.root = real_root;
  return {};
}

// The recording's output and format, which must fit together.
Outcome<void> ResolveRecording(const TypedOptions& typed, AppOptions& options) {
  if (!typed.recording) return {};
  const std::string& target = typed.record;
  bool to_stdout = target == "-";
  // --format wins over the file's extension. Standard output has no extension, so it needs
  // --format.
  std::optional<hosts::RecordFormat> chosen =
      typed.format.empty() ? (to_stdout ? std::nullopt : hosts::RecordFormatFromPath(target))
                           : hosts::RecordFormatFromName(typed.format);
  if (!chosen) {
    return UsageError("--record " + target + ": " +
                      (to_stdout ? std::string("say the format with --format") : "unknown format") +
                      "; the formats are " + hosts::RecordFormatList());
  }
  // This holds even when --format chose the format: --record - with MP4 or PNG frames is refused
  // either way.
  if (to_stdout &&
      (*chosen == hosts::RecordFormat::Mp4 || *chosen == hosts::RecordFormat::PngFrames)) {
    return UsageError(
        "--record -: " +
        std::string(*chosen == hosts::RecordFormat::Mp4
                        ? "MP4 cannot go to standard output (its index goes at the front of "
                          "the file); webm, gif and y4m can"
                        : "PNG frames are files of their own; give a name such as "
                          "frames/%05d.png"));
  }
  if (*chosen == hosts::RecordFormat::PngFrames) {
    // The pattern is parsed only to refuse a bad one now; the parsed result is not kept.
    platform::Result<hosts::FramePattern> pattern = hosts::FramePattern::Parse(target);
    if (!pattern) return UsageError("--record: " + pattern.error().message);
  }
  options.record = target;
  options.record_format = *chosen;
  return {};
}

// The scripted input and the timed screenshots, each list as typed.
Outcome<void> ResolveLists(const TypedOptions& typed, AppOptions& options) {
  // Each --keys list is parsed on its own, and the events are appended in the order the lists were
  // given.
  for (const std::string& list : typed.keys) {
    auto parsed = hosts::ParseScriptedInput(list);
    if (!parsed) return UsageError(parsed.error().message);
    options.keys.insert(options.keys.end(), parsed->begin(), parsed->end());
  }
  for (const std::string& item : typed.screenshots_at) {
    auto parsed = hosts::ParseTimedScreenshot(item);
    if (!parsed) return UsageError(parsed.error().message);
    options.screenshots_at.push_back(std::move(*parsed));
  }
  return {};
}

Outcome<void> Resolve(const TypedOptions& typed, AppOptions& options) {
  // ResolveDirectory runs first, since ResolveRoot tests the directory it settles.
  VORTELLE_TRY(ResolveDirectory(typed, options));
  VORTELLE_TRY(ResolveRoot(typed, options));
  VORTELLE_TRY(ResolveRecording(typed, options));
  VORTELLE_TRY(ResolveLists(typed, options));
  // Tested after the stages above, once headless and the show's source are settled.
  if (options.watch && (options.headless || options.check)) {
    return UsageError("--watch goes with the window");
  }
  if (options.watch && options.files) {
    return UsageError("--watch needs a show on the disk, not in a zip");
  }
  if (!typed.screenshot.empty()) options.screenshot = typed.screenshot;
  if (!typed.log.empty()) options.log = typed.log;
  // value_or keeps the AppOptions default should a checked name not map to a kind.
  options.adapter = platform::AdapterKindFromName(typed.adapter).value_or(options.adapter);
  options.speed = platform::SpeedFromName(typed.speed).value_or(options.speed);
  options.mouse = !typed.no_mouse;
  // Anything but square means 4:3, the only other name CheckChoice lets through.
  options.square_pixels = typed.aspect == "square";
  return {};
}

}  // namespace

// Carries the emulated PC's settings and the show's directory, root and files over to the machine.
// The options hold the addresses of `out` and `err`, where the show's messages go, so both must
// outlive any use of them.
platform::MachineOptions MachineOptionsFor(const AppOptions& options, std::ostream& out,
                                           std::ostream& err) {
  platform::MachineOptions machine_options;
  machine_options.adapter = options.adapter;
  machine_options.mouse_installed = options.mouse;
  machine_options.free_memory = options.free_memory;
  machine_options.speed = options.speed;
  machine_options.directory = options.directory;
  machine_options.root = options.root;
  machine_options.files = options.files;
  machine_options.out = &out;
  machine_options.err = &err;
  return machine_options;
}

Outcome<AppOptions> ParseCommandLine(int argc, const char* const* argv) {
  AppOptions options;
  TypedOptions typed;
  CLI::App cli{
      "Plays a picture show script on an emulated EGA/VGA PC. SCRIPT may also be the show's "
      "folder or a zip of it. An option's value follows it or an equals sign (--keys=SPACE@200), "
      "one value each time the option is given.",
      "vortelle"};
  Declare(cli, typed, options);
  VORTELLE_TRY(ParseArguments(cli, argc, argv));
  // Both are read from the library's count after parsing, since an empty value would otherwise
  // look like an absent option. Validate needs both.
  typed.directory_given = cli.count("--directory") > 0;
  typed.recording = cli.count("--record") > 0;
  VORTELLE_TRY(Validate(typed, options));
  VORTELLE_TRY(Resolve(typed, options));
  // Runs last because it tests the record format that ResolveRecording sets.
  VORTELLE_TRY(CheckVideoOptions(typed, options));
  return options;
}

}  // namespace vortelle::app
