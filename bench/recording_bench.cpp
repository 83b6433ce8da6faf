// Recording the demo show, start to end, on the headless host with the period drawing speed, as
// `vortelle --record` does.
//
// GIF: how many seconds of the show are recorded in a second (x_wall: wall time, x_cpu: the
// processor time of all threads), and the file's size beside ImageMagick's GIF of the same
// pictures: the PNG frames Vortelle writes at 50 a second (the GIF's shortest frame is 1/50 s),
// repeats merged into longer delays, converted with -layers Optimize; and beside what gifsicle
// -O3 makes of Vortelle's own GIF (bench/setup installs gifsicle).
//
// PNG frames: the demo's numbered PNG files at 60 a second, as --record frames/%05d.png writes
// them, synced to the disk.
//
// Video: the Y4M stream of every frame at 60 a second, written to /dev/null (producing and scaling
// the frames: what Vortelle adds), beside the whole MP4 (/0) and WebM (/1) recordings with ffmpeg,
// a frame at each change. bench/video_bench.sh compares two builds of the program.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "hosts/headless/headless_host.hpp"
#include "hosts/recorder/ffmpeg_sink.hpp"
#include "hosts/recorder/gif_sink.hpp"
#include "hosts/recorder/png_frames_sink.hpp"
#include "hosts/recorder/recorder.hpp"
#include "hosts/recorder/recording_output.hpp"
#include "hosts/recorder/y4m_sink.hpp"
#include "hosts/tick_events_host.hpp"
#include "platform/machine.hpp"
#include "runner/player.hpp"

extern char** environ;

namespace vortelle {
namespace {

namespace fs = std::filesystem;

const fs::path kDemo = fs::path(VORTELLE_SOURCE_DIR) / "examples/demo";

struct DemoRun {
  double length_s = 0;  // the recording's emulated length: the show and the closing still
  uint64_t frames = 0;
  uint64_t bytes = 0;
};

// Plays the demo into a sink, as --record does (without the dry run for the progress line).
DemoRun RecordDemo(hosts::FrameSink& sink, const hosts::RecorderOptions& options) {
  hosts::TickEventsHost host({});
  hosts::HeadlessOptions headless;
  headless.schedule = &host;
  host.Wrap(std::make_unique<hosts::HeadlessHost>(std::move(headless)));
  hosts::Recorder recorder(sink, options);
  host.AddWatcher(&recorder);
  std::ostream silent(nullptr);
  platform::MachineOptions machine_options;
  machine_options.directory = kDemo;
  machine_options.out = &silent;
  machine_options.err = &silent;
  platform::Machine machine(host, machine_options);
  runner::PlayerOptions player_options;
  player_options.passes = 1;
  runner::Player(machine, player_options).Run();
  recorder.Finish(machine);
  return {static_cast<double>(recorder.covered_us()) / 1e6, recorder.frames(), sink.BytesWritten()};
}

hosts::RecorderOptions GifClock() {
  hosts::RecorderOptions options;
  options.clock = hosts::RecorderOptions::Clock::OnChange;
  options.min_interval_us = 20'000;
  return options;
}

// MP4 and WebM as --record makes them: a frame at each change, at most 60 a second.
hosts::RecorderOptions VideoClock() {
  hosts::RecorderOptions options;
  options.clock = hosts::RecorderOptions::Clock::OnChange;
  options.min_interval_us = 1'000'000 / 60;
  return options;
}

hosts::RecorderOptions FixedClock(uint32_t fps) {
  hosts::RecorderOptions options;
  options.fps = fps;
  return options;
}

// A directory of its own under the system's temporary directory, removed afterwards.
struct ScratchDirectory {
  ScratchDirectory() {
    path = fs::temp_directory_path() / ("vortelle-bench-" + std::to_string(::getpid()));
    fs::create_directories(path);
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  fs::path path;
};

std::unique_ptr<hosts::RecordingOutput> Create(const fs::path& file) {
  return std::move(*hosts::RecordingOutput::File(file));
}

using WallClock = std::chrono::steady_clock;

double Seconds(WallClock::duration d) { return std::chrono::duration<double>(d).count(); }

// Processor time of the whole process, every thread.
double ProcessCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Times the body of a benchmark's loop in wall and processor time.
struct Stopwatch {
  void Start() {
    wall_start = WallClock::now();
    cpu_start = ProcessCpuSeconds();
  }
  void Stop() {
    wall_s += Seconds(WallClock::now() - wall_start);
    cpu_s += ProcessCpuSeconds() - cpu_start;
  }
  WallClock::time_point wall_start;
  double cpu_start = 0;
  double wall_s = 0;
  double cpu_s = 0;
};

void ReportRate(benchmark::State& state, const DemoRun& run, const Stopwatch& watch) {
  double shows = run.length_s * static_cast<double>(state.iterations());
  state.counters["show_s"] = run.length_s;
  state.counters["frames"] = static_cast<double>(run.frames);
  state.counters["bytes"] = static_cast<double>(run.bytes);
  state.counters["x_wall"] = shows / watch.wall_s;
  state.counters["x_cpu"] = shows / watch.cpu_s;
}

void BM_DemoToGif(benchmark::State& state) {
  ScratchDirectory scratch;
  hosts::GifOptions gif;
  gif.four_by_three = state.range(0) == 1;
  DemoRun run;
  Stopwatch watch;
  for (auto _ : state) {
    watch.Start();
    {
      hosts::GifSink sink(Create(scratch.path / "demo.gif"), gif);
      run = RecordDemo(sink, GifClock());
    }
    watch.Stop();
  }
  ReportRate(state, run, watch);
  state.SetLabel(gif.four_by_three ? "640x480 (4:3)" : "640x350 (square)");
}
BENCHMARK(BM_DemoToGif)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

void BM_DemoToPngFrames(benchmark::State& state) {
  ScratchDirectory scratch;
  DemoRun run;
  Stopwatch watch;
  for (auto _ : state) {
    fs::remove_all(scratch.path / "frames");
    fs::create_directory(scratch.path / "frames");
    watch.Start();
    hosts::PngFramesSink frames(
        *hosts::FramePattern::Parse((scratch.path / "frames/%05d.png").string()));
    run = RecordDemo(frames, FixedClock(60));
    watch.Stop();
  }
  ReportRate(state, run, watch);
}
BENCHMARK(BM_DemoToPngFrames)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// Runs a program with an argument vector and extra environment; its exit code.
int Spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& extra_env) {
  std::vector<std::string> env(extra_env);
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  std::vector<char*> argv, envp;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t child = -1;
  if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void BM_GifsicleOfTheSameGif(benchmark::State& state) {
  ScratchDirectory scratch;
  const fs::path ours = scratch.path / "demo.gif";
  {
    hosts::GifSink sink(Create(ours), {});
    RecordDemo(sink, GifClock());
  }
  const fs::path optimised = scratch.path / "gifsicle.gif";
  for (auto _ : state) {
    if (Spawn({"gifsicle", "-O3", ours.string(), "-o", optimised.string()}, {}) != 0) {
      state.SkipWithError("gifsicle failed (bench/setup installs it)");
      return;
    }
  }
  state.counters["bytes"] = static_cast<double>(fs::file_size(optimised));
  state.counters["vortelle_bytes"] = static_cast<double>(fs::file_size(ours));
  state.SetLabel("640x350 (square)");
}
BENCHMARK(BM_GifsicleOfTheSameGif)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImageMagickGifOfTheSameFrames(benchmark::State& state) {
  ScratchDirectory scratch;
  fs::create_directory(scratch.path / "frames");
  hosts::PngFramesSink frames(
      *hosts::FramePattern::Parse((scratch.path / "frames/%05d.png").string()));
  RecordDemo(frames, FixedClock(50));

  // convert -delay D frame ... with each run of equal frames as one frame of their total delay.
  std::vector<std::string> arguments = {"convert"};
  std::string previous;
  std::vector<std::pair<fs::path, int>> distinct;
  for (size_t k = 0;; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "frames/%05zu.png", k);
    fs::path file = scratch.path / name;
    if (!fs::exists(file)) break;
    std::string bytes = ReadBytes(file);
    if (bytes == previous) {
      distinct.back().second += 2;
    } else {
      distinct.emplace_back(file, 2);
      previous = std::move(bytes);
    }
  }
  for (const auto& [file, delay] : distinct) {
    arguments.insert(arguments.end(), {"-delay", std::to_string(delay), file.string()});
  }
  fs::path output = scratch.path / "imagemagick.gif";
  arguments.insert(arguments.end(), {"-layers", "Optimize", output.string()});
  // Debian's ImageMagick policy allows too little memory for a thousand frames.
  std::ofstream(scratch.path / "policy.xml")
      << "<policymap>\n"
         "  <policy domain=\"resource\" name=\"memory\" value=\"8GiB\"/>\n"
         "  <policy domain=\"resource\" name=\"map\" value=\"16GiB\"/>\n"
         "  <policy domain=\"resource\" name=\"disk\" value=\"16GiB\"/>\n"
         "</policymap>\n";
  std::vector<std::string> env = {"MAGICK_CONFIGURE_PATH=" + scratch.path.string()};

  for (auto _ : state) {
    if (Spawn(arguments, env) != 0) {
      state.SkipWithError("convert failed (is ImageMagick installed?)");
      return;
    }
  }
  state.counters["frames"] = static_cast<double>(distinct.size());
  state.counters["bytes"] = static_cast<double>(fs::file_size(output));
}
BENCHMARK(BM_ImageMagickGifOfTheSameFrames)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_DemoToY4mDevNull(benchmark::State& state) {
  DemoRun run;
  Stopwatch watch;
  for (auto _ : state) {
    watch.Start();
    int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    hosts::Y4mSink sink(hosts::RecordingOutput::Descriptor(fd, "/dev/null"),
                        hosts::VideoSizeFor(true), 60);
    run = RecordDemo(sink, FixedClock(60));
    watch.Stop();
  }
  ReportRate(state, run, watch);
}
BENCHMARK(BM_DemoToY4mDevNull)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

double ChildrenCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void BM_DemoToMp4(benchmark::State& state) {
  ScratchDirectory scratch;
  DemoRun run;
  Stopwatch watch;
  double encoder_cpu = 0;
  for (auto _ : state) {
    double children_before = ChildrenCpuSeconds();
    watch.Start();
    hosts::VideoOptions video;
    video.format = state.range(0) == 1 ? hosts::RecordFormat::WebM : hosts::RecordFormat::Mp4;
    video.size = hosts::VideoSizeFor(true);
    auto sink = hosts::FfmpegSink::Start(
        Create(scratch.path / (state.range(0) == 1 ? "demo.webm" : "demo.mp4")), video);
    if (!sink) {
      state.SkipWithError(sink.error().message.c_str());
      return;
    }
    run = RecordDemo(**sink, VideoClock());
    watch.Stop();
    encoder_cpu += ChildrenCpuSeconds() - children_before;
  }
  ReportRate(state, run, watch);
  state.counters["ffmpeg_cpu_s"] = encoder_cpu / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DemoToMp4)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

}  // namespace
}  // namespace vortelle
