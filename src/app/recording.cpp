#include "app/recording.hpp"

#include <unistd.h>

#include <streambuf>

#include "app/host_stack.hpp"
#include "hosts/headless/headless_stack.hpp"
#include "hosts/output_file.hpp"
#include "hosts/recorder/ffmpeg_sink.hpp"
#include "hosts/recorder/gif_sink.hpp"
#include "hosts/recorder/interruption.hpp"
#include "hosts/recorder/png_frames_sink.hpp"
#include "hosts/recorder/recording_output.hpp"
#include "hosts/recorder/video_picture.hpp"
#include "hosts/recorder/y4m_sink.hpp"
#include "hosts/tick_events_host.hpp"
#include "runner/exit_codes.hpp"
#include "runner/show.hpp"

namespace vortelle::app {

namespace {

using hosts::RecordFormat;

using hosts::kMostGifFps;
constexpr uint32_t kDefaultFps = hosts::kDefaultRecordFps;
constexpr uint64_t kStillUs = 1'000'000;

constexpr int kExitInterrupted = 128;  // plus the signal, as shells report it

}  // namespace

namespace {

// What a dry run of the show tells: how long it lasts on the virtual clock, whether it went
// through LOOP, and the work of its frames when they come with the changes (0 otherwise).
struct ShowLength {
  uint64_t end_us = 0;
  bool looped = false;
  uint64_t work = 0;
};

hosts::RecorderOptions FrameClockFor(const AppOptions& options);

class PassWatcher : public runner::ShowObserver {
 public:
  void ScriptOpened(const runner::Show& show) override {
    if (show.pass > 1) looped = true;
  }
  void LineStarted(const runner::Show&) override { hosts::StopIfInterrupted(); }
  bool looped = false;
};

// Stops a run when a signal has been noted, at every move of its clock.
class InterruptWatcher : public hosts::ClockWatcher {
 public:
  void ClockAdvanced(platform::Machine&) override { hosts::StopIfInterrupted(); }
};

// The show is deterministic: played once without recording, on the same host with the same
// options (screenshots taken but not written, nothing said), it ends at the same emulated time.
// Only the emulation costs time: no frame is made. Ctrl+C stops it as it stops the recording:
// throws hosts::RecordingInterrupted.
ShowLength DryRun(const AppOptions& options) {
  hosts::HeadlessStackOptions stack = HeadlessStackFor(options);
  stack.events.write_page = [](const platform::VideoAdapter&,
                               const std::filesystem::path&) -> platform::Result<void> {
    return {};
  };
  InterruptWatcher interrupt_watcher;
  stack.watchers.push_back(&interrupt_watcher);
  // The frames of a clock that follows the changes are counted as the recording will make them.
  const hosts::RecorderOptions clock = FrameClockFor(options);
  const bool on_change = clock.clock == hosts::RecorderOptions::Clock::OnChange;
  hosts::FrameWork work;
  hosts::Recorder recorder(work, clock);
  if (on_change) stack.watchers.push_back(&recorder);
  const std::unique_ptr<hosts::TickEventsHost> host = hosts::MakeHeadlessStack(std::move(stack));
  std::ostream silent(nullptr);
  const platform::MachineOptions machine_options = MachineOptionsFor(options, silent, silent);
  platform::Machine machine(*host, machine_options);
  PassWatcher watcher;
  runner::PlayerOptions player_options;
  player_options.command_tail = options.script;
  player_options.passes = options.passes.value_or(1);
  player_options.observer = &watcher;
  runner::Player(machine, player_options).Run();
  if (on_change) recorder.Finish(machine);
  return {machine.clock().NowMicroseconds(), watcher.looped, work.work()};
}

// Where the recording goes: a file or standard output, or for PNG frames the sink that names
// their files. A path that cannot be written is the user's to fix before anything else.
struct Output {
  std::unique_ptr<hosts::RecordingOutput> file;
  std::unique_ptr<hosts::FrameSink> frames;
};

Outcome<Output> OpenOutput(const AppOptions& options) {
  const std::filesystem::path& target = *options.record;
  Output output;
  if (options.record_format == RecordFormat::PngFrames) {
    platform::Result<hosts::FramePattern> pattern = hosts::FramePattern::Parse(target.string());
    if (!pattern) return UsageError("--record: " + pattern.error().message);
    platform::Result<void> writable = hosts::CheckOutputTarget(pattern->Name(0));
    if (!writable) return UsageError("--record: " + writable.error().message);
    output.frames = std::make_unique<hosts::PngFramesSink>(std::move(*pattern));
  } else if (target == "-") {
    output.file = hosts::RecordingOutput::StandardOutput();
  } else {
    platform::Result<std::unique_ptr<hosts::RecordingOutput>> created =
        hosts::RecordingOutput::File(target);
    if (!created) return UsageError("--record: " + created.error().message);
    output.file = std::move(*created);
  }
  return output;
}

bool IsVideo(RecordFormat format) {
  return format == RecordFormat::Mp4 || format == RecordFormat::WebM;
}

// The frame clock: a frame at every change for GIF, no closer together than its most frames a
// second allow, and for video unless --fps asks for a steady rate; a steady rate for the others.
hosts::RecorderOptions FrameClockFor(const AppOptions& options) {
  hosts::RecorderOptions clock;
  clock.still_us = kStillUs;
  if (options.start_at && options.start_at->us) clock.start_us = *options.start_at->us;
  clock.fps = options.fps.value_or(kDefaultFps);
  if (options.record_format == RecordFormat::Gif) {
    clock.clock = hosts::RecorderOptions::Clock::OnChange;
    clock.min_interval_us = 1'000'000 / std::min(options.fps.value_or(kMostGifFps), kMostGifFps);
  } else if (IsVideo(options.record_format) && !options.fps) {
    clock.clock = hosts::RecorderOptions::Clock::OnChange;
    clock.min_interval_us = 1'000'000 / kDefaultFps;
  }
  return clock;
}

// The sink that encodes the frames into the output; `loop` for a GIF of a show that loops.
Outcome<std::unique_ptr<hosts::FrameSink>> MakeSink(const AppOptions& options, Output output,
                                                    bool loop) {
  const bool four_by_three = !options.square_pixels;
  const uint32_t fps = options.fps.value_or(kDefaultFps);
  std::unique_ptr<hosts::FrameSink> sink = std::move(output.frames);
  switch (options.record_format) {
    case RecordFormat::Gif: {
      hosts::GifOptions gif;
      gif.four_by_three = four_by_three;
      gif.loop = loop;
      sink = std::make_unique<hosts::GifSink>(std::move(output.file), gif);
      break;
    }
    case RecordFormat::Y4m:
      sink = std::make_unique<hosts::Y4mSink>(
          std::move(output.file), hosts::VideoSizeFor(four_by_three, options.video_height),
          options.video_chroma, fps);
      break;
    case RecordFormat::Mp4:
    case RecordFormat::WebM: {
      hosts::VideoOptions video;
      video.format = options.record_format;
      video.codec = options.video_codec;
      video.quality = options.video_quality;
      video.size = hosts::VideoSizeFor(four_by_three, options.video_height);
      video.chroma = options.video_chroma;
      video.frame_us = (1'000'000 + fps / 2) / fps;
      // Standard output goes to ffmpeg as it is; it writes there itself.
      if (*options.record == "-") output.file.reset();
      platform::Result<std::unique_ptr<hosts::FfmpegSink>> started =
          hosts::FfmpegSink::Start(std::move(output.file), video);
      if (!started) return Failure(started.error().message);
      sink = std::move(*started);
      break;
    }
    case RecordFormat::PngFrames:
      break;
  }
  return sink;
}

}  // namespace

// Passes the show's messages on, clearing the progress line first so they stand on their own.
class Recording::ProgressStreamBuf : public std::streambuf {
 public:
  ProgressStreamBuf(std::streambuf* target, Recording& recording)
      : target_(target), recording_(recording) {}

 protected:
  int overflow(int c) override {
    if (c == traits_type::eof()) return traits_type::not_eof(c);
    if (recording_.progress_) recording_.progress_->Clear();
    return target_->sputc(static_cast<char>(c));
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    if (recording_.progress_) recording_.progress_->Clear();
    return target_->sputn(s, n);
  }
  int sync() override { return target_->pubsync(); }

 private:
  std::streambuf* target_;
  Recording& recording_;
};

Outcome<std::unique_ptr<Recording>> Recording::Start(const AppOptions& options, std::ostream& out,
                                                     std::ostream& err) {
  const std::filesystem::path& target = *options.record;
  const bool to_stdout = target == "-";
  if (to_stdout && ::isatty(STDOUT_FILENO)) {
    return UsageError("--record -: standard output is a terminal; send it to a file or a program");
  }
  const bool show_progress = !options.quiet && ::isatty(STDERR_FILENO);

  std::unique_ptr<Recording> recording(new Recording(err));
  recording->signals_ = std::make_unique<hosts::InterruptSignals>();
  recording->name_ = to_stdout ? "standard output" : target.string();
  recording->to_stdout_ = to_stdout;

  VORTELLE_TRY_ASSIGN(Output output, OpenOutput(options));
  ShowLength length;
  if (show_progress ||
      (options.record_format == RecordFormat::Gif && options.passes.value_or(1) > 1)) {
    try {
      length = DryRun(options);
    } catch (const hosts::RecordingInterrupted& stop) {
      return Failure("recording interrupted; nothing was written",
                     kExitInterrupted + stop.signal());
    }
  }
  VORTELLE_TRY_ASSIGN(recording->sink_, MakeSink(options, std::move(output), length.looped));
  recording->work_ = std::make_unique<hosts::FrameWork>(recording->sink_.get());
  recording->recorder_ =
      std::make_unique<hosts::Recorder>(*recording->work_, FrameClockFor(options));
  if (show_progress) {
    const uint64_t start_us = FrameClockFor(options).start_us;
    const uint64_t length_us = length.end_us > start_us ? length.end_us - start_us : 0;
    recording->progress_ =
        std::make_unique<hosts::ProgressLine>(err, length_us + kStillUs, length.work);
  }
  recording->out_buf_ =
      std::make_unique<ProgressStreamBuf>(to_stdout ? err.rdbuf() : out.rdbuf(), *recording);
  recording->err_buf_ = std::make_unique<ProgressStreamBuf>(err.rdbuf(), *recording);
  recording->show_out_ = std::make_unique<std::ostream>(recording->out_buf_.get());
  recording->show_err_ = std::make_unique<std::ostream>(recording->err_buf_.get());
  return recording;
}

Recording::Recording(std::ostream& err) : terminal_err_(err) {}

Recording::~Recording() {
  if (sink_) sink_->Abandon();
}

std::ostream& Recording::ShowOut() { return *show_out_; }
std::ostream& Recording::ShowErr() { return *show_err_; }

// Passes each event of the show on to the observer it was given (the log), and stops the show
// at the next line when a signal has been noted: a line can cost no emulated time at all.
class Recording::LineWatch : public runner::ShowObserver {
 public:
  explicit LineWatch(runner::ShowObserver* next) : next_(next) {}
  void ScriptOpened(const runner::Show& show) override {
    if (next_) next_->ScriptOpened(show);
  }
  void LineStarted(const runner::Show& show) override {
    hosts::StopIfInterrupted();
    if (next_) next_->LineStarted(show);
  }
  void LineFinished(const runner::Show& show) override {
    if (next_) next_->LineFinished(show);
  }
  void ShowFinished(uint32_t tick, int exit_code, std::string_view how) override {
    if (next_) next_->ShowFinished(tick, exit_code, how);
  }

 private:
  runner::ShowObserver* next_;
};

runner::ShowObserver* Recording::Observer(runner::ShowObserver* next) {
  line_watch_ = std::make_unique<LineWatch>(next);
  return line_watch_.get();
}

int Recording::Play(runner::Player& player, platform::Machine& machine) {
  recorder_->on_frames = [this] {
    if (progress_) progress_->Update(recorder_->covered_us(), recorder_->frames(), work_->work());
  };
  const char* const nothing_written = to_stdout_ ? "" : "; nothing was written";
  int exit_code = runner::kExitOk;
  try {
    exit_code = player.Run();
    if (exit_code == runner::kExitStarved) {
      // A show that stopped short, waiting for input, is not recorded as if it had ended.
      Abandon();
      terminal_err_ << "vortelle: the show did not end, so the recording is not kept"
                    << (to_stdout_ ? "; what went to standard output is cut short"
                                   : nothing_written)
                    << '\n';
    } else {
      recorder_->Finish(machine);
      if (progress_) {
        progress_->Done(name_, sink_->BytesWritten(), recorder_->covered_us(), recorder_->frames());
      }
    }
  } catch (const hosts::RecordingFailed& failure) {
    Abandon();
    // An interruption that a sink passed on as a failure, or an encoder that Ctrl+C reached
    // too, is an interruption all the same.
    if (hosts::InterruptSignal() != 0) {
      exit_code = Interrupted(hosts::InterruptSignal());
    } else {
      terminal_err_ << "vortelle: " << failure.what() << nothing_written << '\n';
      exit_code = runner::kExitShowFailure;
    }
  }
  sink_.reset();
  signals_.reset();
  return exit_code;
}

void Recording::Abandon() {
  if (progress_) progress_->Clear();
  sink_->Abandon();
}

int Recording::Interrupted(int signal) {
  terminal_err_ << "vortelle: recording interrupted" << (to_stdout_ ? "" : "; nothing was written")
                << '\n';
  return kExitInterrupted + signal;
}

}  // namespace vortelle::app
