#include "app/play.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/host_stack.hpp"
#include "app/recording.hpp"
#include "app/show_moment.hpp"
#include "app/show_watch.hpp"
#include "hosts/output_file.hpp"
#include "hosts/recorder/record_format.hpp"
#include "hosts/screenshot.hpp"
#include "hosts/tick_events_host.hpp"
#include "hosts/unless_replaying.hpp"
#include "platform/dos.hpp"
#include "platform/host.hpp"
#include "platform/machine.hpp"
#include "platform/text.hpp"
#include "runner/exit_codes.hpp"
#include "runner/file_problems.hpp"
#include "runner/player.hpp"
#include "runner/show_files.hpp"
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
                          &refusal, options.files);
  const std::string script = runner::ScriptNameFromTail(options.script);
  if (!dos.Open(script)) {
    if (!refusal.str().empty()) return Exit{runner::kExitShowFailure, refusal.str()};
    return Failure(platform::EscapeUnprintable("the show script " + script + ": " +
                                               runner::DescribeFileProblem(dos, script)));
  }
  // A font that is there but cannot be used fails in the show, as it always has.
  const std::string font = std::string(runner::kDefaultFontName) + ".GFN";
  if (!dos.Open(font) && refusal.str().empty()) {
    return Failure(platform::EscapeUnprintable("the font " + font + ": " +
                                               runner::DescribeFileProblem(dos, font)) +
                   runner::OtherFontsHint(dos, font));
  }
  platform::Result<std::filesystem::path> found = dos.Resolve(script);
  return found ? found->filename().string() : script;
}

// A recording to standard output needs one. Then standard input, output and error are kept
// open (on /dev/null when they were closed), so that no file the program opens later takes one
// of their numbers and receives what is meant for them: the show's messages, or the video.
Outcome<void> CheckStandardStreams(const AppOptions& options) {
  const auto closed = [](int fd) { return ::fcntl(fd, F_GETFD) < 0 && errno == EBADF; };
  if (options.record && *options.record == "-" && closed(STDOUT_FILENO)) {
    return UsageError("--record -: standard output is closed; send it to a file or a program");
  }
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (closed(fd) && ::open("/dev/null", O_RDWR | O_NOCTTY) != fd) {
      return Failure(std::string("cannot open /dev/null: ") + std::strerror(errno));
    }
  }
  return {};
}

// The file a path names, by device and inode, following symbolic links as writing an output
// does; nothing when there is none.
struct FileId {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileId&) const = default;
};

std::optional<FileId> IdOf(const std::filesystem::path& path) {
  struct stat seen {};
  if (::stat(path.c_str(), &seen) != 0) return std::nullopt;
  return FileId{seen.st_dev, seen.st_ino};
}

// The outputs the options name, each with its option; numbered PNG frames are left to
// NamesAFrame.
std::vector<std::pair<std::string, std::filesystem::path>> OutputFiles(const AppOptions& options) {
  std::vector<std::pair<std::string, std::filesystem::path>> outputs;
  if (options.log) outputs.emplace_back("--log", *options.log);
  if (options.screenshot) outputs.emplace_back("--screenshot", *options.screenshot);
  for (const hosts::TimedScreenshot& shot : options.screenshots_at) {
    outputs.emplace_back("--screenshot-at", shot.file);
  }
  if (options.record && *options.record != "-" &&
      options.record_format != hosts::RecordFormat::PngFrames) {
    outputs.emplace_back("--record", *options.record);
  }
  return outputs;
}

// Whether a frame of the pattern is the file `input`: the frame number is one of the numbers
// written in the input's path.
bool NamesAFrame(const hosts::FramePattern& pattern, const std::filesystem::path& input,
                 const FileId& input_id) {
  const std::string text = input.string();
  for (size_t at = 0; at < text.size();) {
    if (!std::isdigit(static_cast<unsigned char>(text[at]))) {
      ++at;
      continue;
    }
    uint64_t number = 0;
    auto [end, ec] = std::from_chars(text.data() + at, text.data() + text.size(), number);
    if (ec == std::errc() && IdOf(pattern.Name(number)) == input_id) return true;
    at = static_cast<size_t>(end - text.data());
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
  }
  return false;
}

// No output may replace a file the show reads: the script, the font, a picture. Found by
// device and inode, so that another name, a link or a hard link for the same file is found
// too, before anything is written.
Outcome<void> CheckOutputsSpareInputs(const AppOptions& options) {
  // Only an output that is there already can be one of the show's files.
  struct Existing {
    std::string option;
    std::filesystem::path target;
    FileId id;
  };
  std::vector<Existing> existing;
  for (auto& [option, target] : OutputFiles(options)) {
    if (std::optional<FileId> id = IdOf(target)) existing.push_back({option, target, *id});
  }
  std::optional<hosts::FramePattern> frames;
  if (options.record && options.record_format == hosts::RecordFormat::PngFrames) {
    platform::Result<hosts::FramePattern> pattern =
        hosts::FramePattern::Parse(options.record->string());
    if (pattern) frames = std::move(*pattern);
  }
  if (existing.empty() && !frames) return {};

  const auto refuse = [](const std::string& option, const std::string& target,
                         const runner::ShowFile& input) {
    return UsageError(option + " " + platform::EscapeUnprintable(target) + ": that is " +
                      input.role + " (" + platform::EscapeUnprintable(input.path.string()) +
                      "), which the output would replace");
  };
  const platform::Dos dos(options.directory, platform::Dos::kDefaultFreeMemory, options.root);
  for (const runner::ShowFile& input :
       runner::ShowFiles(dos, runner::ScriptNameFromTail(options.script))) {
    const std::optional<FileId> input_id = IdOf(input.path);
    if (!input_id) continue;
    for (const Existing& output : existing) {
      if (output.id == *input_id) return refuse(output.option, output.target.string(), input);
    }
    if (frames && NamesAFrame(*frames, input.path, *input_id)) {
      return refuse("--record", options.record->string(), input);
    }
  }
  return {};
}

// The log (--log) is written in place, line by line as the show runs, so that it can be followed
// and a killed run keeps what ran; every other output is written beside its target and renamed
// into place when complete. The first write that fails is kept with its reason, and nothing more
// is written.
class LogFile {
 public:
  static Outcome<std::unique_ptr<LogFile>> Open(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
      return UsageError("--log: cannot write " + platform::EscapeUnprintable(path.string()) + ": " +
                        std::strerror(errno));
    }
    return std::unique_ptr<LogFile>(new LogFile(fd));
  }
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;
  ~LogFile() {
    if (fd_ >= 0) ::close(fd_);
  }

  std::ostream& stream() { return stream_; }

  // Writes out the rest and closes the file: the system's reason when the log could not be
  // written whole ("No space left on device"), else nothing.
  std::optional<std::string> Finish() {
    stream_.flush();
    int error = buffer_.error();
    if (::close(std::exchange(fd_, -1)) != 0 && error == 0) error = errno;
    if (error == 0) return std::nullopt;
    return std::strerror(error);
  }

 private:
  explicit LogFile(int fd) : fd_(fd), buffer_(fd), stream_(&buffer_) {}

  int fd_;
  hosts::DescriptorBuffer buffer_;
  std::ostream stream_;
};

Outcome<void> CheckLogTarget(const AppOptions& options) {
  if (!options.log) return {};
  platform::Result<void> writable = hosts::CheckOutputTarget(*options.log);
  if (!writable) return UsageError("--log: " + writable.error().message);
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
                  const hosts::TickEventsHost& host, LogFile* log_file, std::ostream& err,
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
  if (log_file) {
    if (std::optional<std::string> why = log_file->Finish()) {
      err << "vortelle: --log: cannot write " << options.log->string() << ": " << *why << '\n';
      output_failed = true;
    }
  }
  if (exit_code == runner::kExitOk && output_failed) return runner::kExitShowFailure;
  return exit_code;
}

// The run log (and a recording's observer) sees the lines that run in real time; a seek's
// replay is unseen.
class ObserverUnlessReplaying : public runner::ShowObserver {
 public:
  ObserverUnlessReplaying(const platform::Host& host, runner::ShowObserver* next)
      : host_(host), next_(next) {}
  void ScriptOpened(const runner::Show& show) override {
    if (!host_.Replaying()) next_->ScriptOpened(show);
  }
  void LineStarted(const runner::Show& show) override {
    if (!host_.Replaying()) next_->LineStarted(show);
  }
  void LineFinished(const runner::Show& show) override {
    if (!host_.Replaying()) next_->LineFinished(show);
  }
  void ShowFinished(uint32_t tick, int exit_code, std::string_view how) override {
    if (!host_.Replaying()) next_->ShowFinished(tick, exit_code, how);
  }

 private:
  const platform::Host& host_;
  runner::ShowObserver* next_;
};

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
  VORTELLE_TRY(CheckStandardStreams(given));
  VORTELLE_TRY_ASSIGN(const std::string show_name, CheckShowFiles(given));
  VORTELLE_TRY_ASSIGN(const AppOptions options, ResolveMoments(given));
  VORTELLE_TRY(CheckOutputsSpareInputs(options));
  VORTELLE_TRY(CheckLogTarget(options));
  VORTELLE_TRY(CheckScreenshotTargets(options));

  std::unique_ptr<Recording> recording;
  std::vector<hosts::ClockWatcher*> watchers;
  if (options.record) {
    VORTELLE_TRY_ASSIGN(recording, Recording::Start(options, out, err));
    watchers.push_back(&recording->watcher());
  }
  std::unique_ptr<LogFile> log_file;
  std::unique_ptr<runner::ShowLog> log;
  if (options.log) {
    VORTELLE_TRY_ASSIGN(log_file, LogFile::Open(*options.log));
    log = std::make_unique<runner::ShowLog>(log_file->stream());
  }
  std::unique_ptr<ShowWatch> watch;
  if (options.watch) watch = std::make_unique<ShowWatch>(options, err);
  VORTELLE_TRY_ASSIGN(const std::unique_ptr<hosts::TickEventsHost> host,
                      MakeHost(options, show_name, watchers, err, watch.get()));

  hosts::UnlessReplaying show_out(*host, recording ? recording->ShowOut() : out);
  hosts::UnlessReplaying show_err(*host, recording ? recording->ShowErr() : err);
  std::ostream show_out_stream(&show_out);
  std::ostream show_err_stream(&show_err);
  const platform::MachineOptions machine_options =
      MachineOptionsFor(options, show_out_stream, show_err_stream);
  runner::ShowObserver* observer = recording ? recording->Observer(log.get()) : log.get();
  std::optional<ObserverUnlessReplaying> observer_unless_replaying;
  if (observer) observer_unless_replaying.emplace(*host, observer);
  runner::PlayerOptions player_options;
  player_options.command_tail = options.script;
  player_options.passes = options.passes.value_or(options.headless ? 1 : 0);
  player_options.observer = observer ? &*observer_unless_replaying : nullptr;
  if (watch) {
    watch->SetNext(player_options.observer);
    player_options.observer = watch.get();
  }
  player_options.warnings = !options.quiet;
  // A seek in the window ends the run; the next one, on a fresh machine, replays the viewer's
  // input up to the moment asked for. A seek beyond the show's end holds it at its last moment.
  while (true) {
    platform::Machine machine(*host, machine_options);
    runner::Player player(machine, player_options);
    try {
      const int exit_code = recording ? recording->Play(player, machine) : player.Run();
      if (host->HoldAtLastMoment()) continue;
      return FinishOutputs(options, machine, *host, log_file.get(), err, exit_code);
    } catch (const platform::SeekRequested&) {
      continue;
    }
  }
}

}  // namespace vortelle::app
