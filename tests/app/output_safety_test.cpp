// How the vortelle program's outputs end when the run does not go to plan: a recording stopped
// by Ctrl+C or a termination request in any phase, a recording of a show that never ends, a
// recording to a standard output that is closed, a log that cannot be written on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "runner/show_fixture.hpp"
#include "support/shell.hpp"
#include "support/temp_directory.hpp"

extern char** environ;

namespace vortelle {
namespace {

namespace fs = std::filesystem;
using testing::Quoted;

const fs::path kBinary = fs::path(VORTELLE_BINARY_DIR) / "src/vortelle";

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> Listing(const fs::path& dir) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The vortelle program running in a directory of its own, as a process of its own, so that it
// can be sent signals; its standard error goes to the file "err" there.
class Running {
 public:
  Running(const fs::path& dir, const std::string& arguments) {
    const std::string command = "cd " + Quoted(dir) + " && PATH=\"$PWD/bin:$PATH\" exec " +
                                Quoted(kBinary) + " " + arguments + " 2>err";
    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    if (::posix_spawn(&pid_, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
      pid_ = -1;
    }
  }
  ~Running() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  bool started() const { return pid_ > 0; }
  void Signal(int signal) const { ::kill(pid_, signal); }

  // Its exit status (128 + the signal that ended it), once it has ended within `limit`; after
  // that it is killed, and the status says so.
  int EndsWithin(std::chrono::milliseconds limit) {
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    if (pidfd >= 0) {
      pollfd ended{pidfd, POLLIN, 0};
      if (::poll(&ended, 1, static_cast<int>(limit.count())) == 0) ::kill(pid_, SIGKILL);
      ::close(pidfd);
    }
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  pid_t pid_ = -1;
};

// Tells, without a fixed sleep, when a file whose name begins so is made in a directory.
class CreationWatch {
 public:
  explicit CreationWatch(const fs::path& dir)
      : fd_(inotify_init1(IN_CLOEXEC)), watch_(inotify_add_watch(fd_, dir.c_str(), IN_CREATE)) {}
  ~CreationWatch() { ::close(fd_); }

  // False when no such file was made within `limit`.
  bool Made(std::string_view prefix, std::chrono::milliseconds limit) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (watch_ >= 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      pollfd ready{fd_, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) != 1) break;
      alignas(inotify_event) char events[4096];
      const ssize_t got = ::read(fd_, events, sizeof events);
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(events + at);
        if (event->len > 0 && std::string_view(event->name).starts_with(prefix)) return true;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return false;
  }

 private:
  int fd_;
  int watch_;
};

// The number a program writes into a named pipe, waiting for it at most `limit`; 0 if none.
pid_t ReadPid(const fs::path& fifo, std::chrono::milliseconds limit) {
  const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return 0;
  std::string text;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (text.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd ready{fd, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) != 1) break;
    char bytes[64];
    // The pipe is not ready to read before a writer has written (poll on a pipe no writer has
    // opened yet reports nothing); it ends when the writer closes it.
    const ssize_t got = ::read(fd, bytes, sizeof bytes);
    if (got <= 0) break;
    text.append(bytes, static_cast<size_t>(got));
  }
  ::close(fd);
  return static_cast<pid_t>(std::atoi(text.c_str()));
}

// Whether the process is gone, or is a zombie that only waits for someone to reap it.
bool NotRunning(pid_t pid) {
  if (::kill(pid, 0) != 0) return true;
  const std::string stat = ReadText("/proc/" + std::to_string(pid) + "/stat");
  const size_t state = stat.rfind(')');
  return state != std::string::npos && stat.substr(state + 2, 1) == "Z";
}

class OutputSafety : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kBinary)) GTEST_SKIP() << "no vortelle binary in this build";
    dir.Write("HELV12.GFN", testing::EmptyFont());
  }
  testing::ShellResult Vortelle(const std::string& arguments) {
    return testing::RunShell("cd " + Quoted(dir.path()) + " && timeout 60 " + Quoted(kBinary) +
                             " " + arguments + " 2>&1");
  }
  testing::TempDirectory dir;
};

// Ctrl+C or a termination request ends a recording at once, whatever it is doing: the length
// pre-pass of a show whose lines cost no emulated time, or a write to an encoder that has stopped
// reading. The encoder is killed and reaped, and nothing is left of the recording.
TEST_F(OutputSafety, SignalsEndARecordingAtOnceInEveryPhase) {
  constexpr std::chrono::seconds kAtOnce{10};
  std::string long_show;
  for (int i = 0; i < 20'000; ++i) long_show += "KALID 1\r\n";
  dir.Write("LONG.SPT", long_show);
  dir.Write("SHORT.SPT", "CLR 1,02\r\nDELAY 5\r\n");
  fs::create_directory(dir.path() / "bin");
  // A stalled encoder: it takes the first bytes, says who it is through a pipe, then reads no
  // more and heeds neither Ctrl+C nor a termination request.
  ASSERT_EQ(::mkfifo((dir.path() / "ffmpeg.pid").c_str(), 0600), 0);
  dir.Write("bin/ffmpeg",
            "#!/bin/sh\ntrap '' INT TERM\nhead -c 1 >/dev/null\necho $$ > ffmpeg.pid\n"
            "exec sleep 300\n");
  fs::permissions(dir.path() / "bin/ffmpeg", fs::perms::owner_all);
  const std::vector<std::string> before = Listing(dir.path());

  {
    SCOPED_TRACE("Ctrl+C in the pre-pass that measures a looping GIF");
    const CreationWatch watch(dir.path());
    Running run(dir.path(), "--speed max --passes 2 --record out.gif LONG.SPT");
    ASSERT_TRUE(run.started());
    // The recording's temporary file comes first, then the pre-pass.
    ASSERT_TRUE(watch.Made(".out.gif.", std::chrono::seconds(30)));
    run.Signal(SIGINT);
    EXPECT_EQ(run.EndsWithin(kAtOnce), 128 + SIGINT);
    EXPECT_NE(ReadText(dir.path() / "err").find("recording interrupted; nothing was written"),
              std::string::npos)
        << ReadText(dir.path() / "err");
    fs::remove(dir.path() / "err");
    EXPECT_EQ(Listing(dir.path()), before);
  }
  {
    SCOPED_TRACE("a termination request while the encoder does not read");
    Running run(dir.path(), "--speed max --record out.mp4 SHORT.SPT");
    ASSERT_TRUE(run.started());
    const pid_t encoder = ReadPid(dir.path() / "ffmpeg.pid", std::chrono::seconds(30));
    ASSERT_GT(encoder, 0);
    run.Signal(SIGTERM);
    EXPECT_EQ(run.EndsWithin(kAtOnce), 128 + SIGTERM);
    EXPECT_TRUE(NotRunning(encoder)) << "the encoder was left running";
    if (!NotRunning(encoder)) ::kill(encoder, SIGKILL);
    fs::remove(dir.path() / "err");
    EXPECT_EQ(Listing(dir.path()), before);
  }
}

// One rule for a recording that does not reach its end: a show stopped short waiting for input
// that cannot come (exit 3) leaves no file, as a failed or interrupted recording does.
TEST_F(OutputSafety, AStarvedShowLeavesNoRecording) {
  dir.Write("WAIT.SPT", "CLR 1,02\r\nPAUSE\r\nCLR 1,04\r\n");
  const std::vector<std::string> before = Listing(dir.path());
  for (const char* output : {"out.gif", "out.y4m", "'frames%03d.png'"}) {
    SCOPED_TRACE(output);
    const testing::ShellResult run =
        Vortelle(std::string("--speed max --pause-ticks 0 --record ") + output + " WAIT.SPT");
    EXPECT_EQ(run.exit_code, 3) << run.output;
    EXPECT_NE(run.output.find("no scripted input is left"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("the show did not end, so the recording is not kept; nothing was "
                              "written"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(Listing(dir.path()), before);
  }
}

// With standard output closed, the next file the program opens would take its number: the
// video would go into the log. A usage error instead, before anything is written.
TEST_F(OutputSafety, RecordingToAClosedStandardOutputIsAUsageError) {
  dir.Write("S.SPT", "CLR 1,02\r\n");
  const std::vector<std::string> before = Listing(dir.path());
  const testing::ShellResult run =
      testing::RunShell("cd " + Quoted(dir.path()) + " && timeout 60 " + Quoted(kBinary) +
                        " --speed max --record - --format gif --log show.log S.SPT 2>&1 >&-");
  EXPECT_EQ(run.exit_code, 2) << run.output;
  EXPECT_NE(run.output.find("--record -: standard output is closed"), std::string::npos)
      << run.output;
  EXPECT_EQ(Listing(dir.path()), before);
}

// The log is written as the show runs; when the file system refuses more of it (here a file
// size limit, as a full disk would), the program says why and fails.
TEST_F(OutputSafety, ALogThatCannotBeWrittenSaysWhy) {
  std::string lines;
  for (int i = 0; i < 200; ++i) lines += "COLOR 14,1\r\n";
  dir.Write("S.SPT", lines);
  const testing::ShellResult run = testing::RunShell(
      "cd " + Quoted(dir.path()) + " && trap '' XFSZ && ulimit -f 4 && timeout 60 " +
      Quoted(kBinary) + " --headless --speed max --log show.log S.SPT 2>&1");
  EXPECT_EQ(run.exit_code, 1) << run.output;
  EXPECT_NE(run.output.find("vortelle: --log: cannot write show.log: File too large"),
            std::string::npos)
      << run.output;
}

}  // namespace
}  // namespace vortelle
