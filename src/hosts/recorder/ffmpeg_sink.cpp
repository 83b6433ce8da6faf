#include "hosts/recorder/ffmpeg_sink.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "hosts/recorder/interruption.hpp"

extern char** environ;

namespace vortelle::hosts {

namespace {

constexpr const char* kProgram = "ffmpeg";

// Constant quality for each codec and --quality: the encoder spends bits where the picture
// needs them, and a still costs almost nothing. With 4:2:0 frames, medium keeps them above 40 dB
// PSNR on average against the frames the encoder was given (bench/README.md). With 4:4:4 frames
// medium keeps every frame above 40 dB in RGB against the exact pictures; x264 then gets one
// quantiser for every frame (-qp), since its constant rate factor lets the busiest frames of a
// dissolve fall to 35 dB for the same size.
const char* QualityFactor(const VideoOptions& options) {
  const size_t level = static_cast<size_t>(options.quality);
  const bool full = options.chroma == Chroma::Full;
  if (options.codec == VideoCodec::Av1) return std::array{"34", "42", "50"}[level];
  if (options.format == RecordFormat::WebM) {
    return full ? std::array{"10", "14", "20"}[level] : std::array{"24", "30", "38"}[level];
  }
  return full ? std::array{"13", "17", "21"}[level] : std::array{"20", "24", "28"}[level];
}

// The encoder and its settings for flat colours, hard edges and long stills, where the dithered
// pictures cost the most bits: the fast presets (VP9's real-time mode: its good-quality mode took
// ten times as long for a file half the size), without the psychovisual tuning that takes bits
// from flat areas for texture.
void AddEncoder(const VideoOptions& options, std::vector<std::string>& arguments) {
  const char* quality = QualityFactor(options);
  if (options.codec == VideoCodec::Av1) {
    arguments.insert(arguments.end(), {"-c:v", "libsvtav1", "-preset", "10", "-crf", quality});
  } else if (options.format == RecordFormat::WebM) {
    arguments.insert(arguments.end(),
                     {"-c:v", "libvpx-vp9", "-crf", quality, "-b:v", "0", "-deadline", "realtime",
                      "-cpu-used", "8", "-row-mt", "1", "-tile-columns", "2"});
  } else {
    arguments.insert(arguments.end(), {"-c:v", "libx264", "-preset", "superfast", "-tune", "psnr",
                                       options.chroma == Chroma::Full ? "-qp" : "-crf", quality});
  }
  arguments.insert(arguments.end(),
                   {"-pix_fmt", options.chroma == Chroma::Half ? "yuv420p" : "yuv444p"});
  if (options.format == RecordFormat::WebM) {
    arguments.insert(arguments.end(), {"-f", "webm"});
  } else {
    arguments.insert(arguments.end(), {"-movflags", "+faststart", "-f", "mp4"});
  }
}

// The program's arguments: the timed frames on standard input, each encoded at its own time
// (passed through, in the input's microseconds) and a keyframe at each keyframe time, the encoder
// and its settings, the colours the frames were made in, and the output.
std::vector<std::string> Arguments(const VideoOptions& options, const std::string& output) {
  std::vector<std::string> arguments = {
      kProgram, "-hide_banner", "-nostdin",  "-loglevel",   "error",          "-f", "matroska",
      "-i",     "pipe:0",       "-fps_mode", "passthrough", "-enc_time_base", "-1",
  };
  if (options.keyframe_every_us != 0) {
    // The frames at the keyframe times are there (the sink repeats the picture where nothing
    // changed); the margin is for the rounding of a time in seconds.
    char expression[64];
    std::snprintf(expression, sizeof expression, "expr:gte(t,n_forced*%.6f-0.0005)",
                  static_cast<double>(options.keyframe_every_us) / 1e6);
    arguments.insert(arguments.end(), {"-force_key_frames", expression});
  }
  AddEncoder(options, arguments);
  // The frames were made with the BT.709 matrix in video range; say so in the stream.
  arguments.insert(arguments.end(), {"-color_range", "tv", "-colorspace", "bt709",
                                     "-color_primaries", "bt709", "-color_trc", "bt709"});
  arguments.insert(arguments.end(), {"-y", output});
  return arguments;
}

}  // namespace

platform::Result<std::unique_ptr<FfmpegSink>> FfmpegSink::Start(
    std::unique_ptr<RecordingOutput> file, const VideoOptions& options) {
  std::unique_ptr<FfmpegSink> sink(new FfmpegSink());
  std::string output = "pipe:1";
  sink->name_ = "standard output";
  if (file) {
    sink->name_ = file->name();
    // "file:" keeps ffmpeg from reading a name that starts with a dash as an option, or the part
    // before a colon as a protocol.
    output = "file:" + file->temporary_path().string();
    sink->file_ = std::move(file);
  }

  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
    return platform::Error{std::string("cannot make a pipe to ffmpeg: ") + std::strerror(errno)};
  }
  std::vector<std::string> arguments = Arguments(options, output);
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], STDIN_FILENO);
  // The recorder ignores SIGPIPE to see a failed write as an error; ffmpeg gets the default.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t child = -1;
  int spawned = ::posix_spawnp(&child, kProgram, &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(pipe_fds[0]);
  if (spawned != 0) {
    ::close(pipe_fds[1]);
    std::string why = std::string("cannot start ffmpeg: ") + std::strerror(spawned);
    if (spawned == ENOENT) {
      why +=
          "\nvortelle: recording video needs the ffmpeg program; on Debian it comes with the "
          "ffmpeg package (apt-get install ffmpeg)";
    }
    return platform::Error{why};
  }
  sink->child_ = child;
  RawVideoTiming timing;
  timing.frame_us = options.frame_us;
  timing.keyframe_every_us = options.keyframe_every_us;
  sink->frames_ = std::make_unique<RawMatroskaSink>(
      RecordingOutput::Descriptor(pipe_fds[1], "the pipe to ffmpeg"), options.size, options.chroma,
      timing);
  return sink;
}

FfmpegSink::~FfmpegSink() {
  if (child_ > 0) Abandon();
}

void FfmpegSink::Frame(const ScreenPicture& picture, const PixelRect& changed, uint64_t start_us) {
  try {
    frames_->Frame(picture, changed, start_us);
  } catch (const RecordingFailed&) {
    // ffmpeg has stopped reading: what it said went to standard error; say how it ended.
    std::string how = Wait();
    throw RecordingFailed("cannot write " + name_ + ": " +
                          (how.empty() ? "ffmpeg stopped reading its input" : how));
  }
}

std::string FfmpegSink::Wait() {
  if (child_ <= 0) return {};
  frames_->Abandon();  // closes the pipe, so the program sees the end of its input
  // Stopping the recording does not wait for an encoder that may never end: it is killed, which
  // works even on a stopped one, and reaped.
  if (InterruptSignal() != 0) ::kill(child_, SIGKILL);
  int status = 0;
  pid_t waited;
  do {
    waited = ::waitpid(child_, &status, 0);
    if (waited < 0 && errno == EINTR && InterruptSignal() != 0) ::kill(child_, SIGKILL);
  } while (waited < 0 && errno == EINTR);
  child_ = -1;
  if (waited < 0) return std::string("ffmpeg: ") + std::strerror(errno);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
  if (WIFEXITED(status))
    return "ffmpeg failed with exit code " + std::to_string(WEXITSTATUS(status));
  return "ffmpeg ended by signal " + std::to_string(WTERMSIG(status));
}

void FfmpegSink::Finish(uint64_t end_us) {
  try {
    frames_->Finish(end_us);
  } catch (const RecordingFailed&) {
    std::string how = Wait();
    throw RecordingFailed("cannot write " + name_ + ": " +
                          (how.empty() ? "ffmpeg stopped reading its input" : how));
  }
  std::string how = Wait();
  StopIfInterrupted();
  if (!how.empty()) throw RecordingFailed("cannot write " + name_ + ": " + how);
  if (file_) file_->Commit();
}

void FfmpegSink::Abandon() {
  if (child_ > 0) {
    // What it has written goes with the temporary file; a stalled or stopped encoder would not
    // heed anything gentler.
    ::kill(child_, SIGKILL);
    Wait();
  }
  if (file_) file_->Abandon();
}

}  // namespace vortelle::hosts
