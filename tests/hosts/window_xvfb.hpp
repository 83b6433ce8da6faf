#pragma once

// Support for the tests that open real windows: a private X server (Xvfb) on a free display, the
// X tools that drive it, and a reader for the screenshots that xwd writes.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace vortelle::testing {

// An Xvfb server of its own, started on the first free display number (Xvfb picks it and reports
// it through -displayfd). DISPLAY is set for this process and its children while it runs.
class Xvfb {
 public:
  Xvfb() {
    int fds[2];
    if (pipe(fds) != 0) return;
    std::string fd = std::to_string(fds[1]);
    std::vector<std::string> args = {"Xvfb",         "-displayfd", fd,    "-screen", "0",
                                     "1280x1024x24", "-nolisten",  "tcp", "-noreset"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    // Xvfb's chatter about keymaps and fonts is of no interest here.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    int rc = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
      pid_ = -1;
      close(fds[0]);
      return;
    }
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (poll(&p, 1, 20'000) == 1) {
      char c;
      if (read(fds[0], &c, 1) != 1 || c == '\n') break;
      number.push_back(c);
    }
    close(fds[0]);
    if (number.empty()) return;
    display_ = ":" + number;
    setenv("DISPLAY", display_.c_str(), 1);
  }
  ~Xvfb() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    unsetenv("DISPLAY");
  }
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  bool ok() const { return !display_.empty(); }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

inline bool HaveProgram(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a shell command to the end; its standard output and exit code.
struct CommandResult {
  int exit_code = -1;
  std::string out;
};
inline CommandResult RunCommand(const std::string& command) {
  CommandResult result;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  std::array<char, 4096> buffer;
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
    result.out.append(buffer.data(), n);
  int status = pclose(pipe);
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// A command that runs while the test goes on (the test must keep the window's events flowing);
// Finish() waits for it.
class BackgroundCommand {
 public:
  explicit BackgroundCommand(const std::string& command) : pipe_(popen(command.c_str(), "r")) {}
  ~BackgroundCommand() { Finish(); }
  int Finish() {
    if (!pipe_) return exit_code_;
    std::array<char, 256> buffer;
    while (fread(buffer.data(), 1, buffer.size(), pipe_) > 0) {
    }
    int status = pclose(pipe_);
    pipe_ = nullptr;
    exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return exit_code_;
  }

 private:
  FILE* pipe_ = nullptr;
  int exit_code_ = -1;
};

// A program started in the background, or a function run in a copy of the test's process;
// killed if still running when this goes away.
class Process {
 public:
  // Starts argv[0] (searched in PATH when it has no slash), standard output and error to `log`.
  Process(const std::vector<std::string>& args, const std::string& log) {
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  // Runs `body` in a copy of this process, standard output and error to `log`. The copy ends
  // with the exit code `body` returns and runs none of the test's destructors: the test's X
  // server and files stay the test's.
  Process(const std::function<int()>& body, const std::string& log) {
    // Output buffered before the copy would be written by both processes.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    pid_ = fork();
    if (pid_ < 0) pid_ = -1;
    if (pid_ != 0) return;
    int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
      close(fd);
    }
    int exit_code = 70;
    try {
      exit_code = body();
    } catch (const std::exception& error) {
      std::cerr << "internal error: " << error.what() << '\n';
    }
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    _exit(exit_code);
  }
  ~Process() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  bool started() const { return pid_ > 0; }
  // Ends the program as a crash or `kill -9` would, giving it no chance to tidy up.
  void Kill() {
    if (pid_ > 0) kill(pid_, SIGKILL);
  }
  // The exit code, once the program has ended; nullopt while it still runs.
  std::optional<int> Poll() {
    if (pid_ <= 0) return exit_code_;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return std::nullopt;
    pid_ = -1;
    exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return exit_code_;
  }
  // Waits for the end, at most `limit_ms` milliseconds: a process descriptor becomes readable
  // when the process ends.
  std::optional<int> Wait(int limit_ms) {
    if (pid_ <= 0) return exit_code_;
    int fd = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    if (fd >= 0) {
      pollfd p{fd, POLLIN, 0};
      poll(&p, 1, limit_ms);
      close(fd);
    }
    return Poll();
  }

 private:
  pid_t pid_ = -1;
  std::optional<int> exit_code_;
};

// An X screenshot of a window (xwd), as 0xRRGGBB pixels.
struct XImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Reads the ZPixmap, 32 bits a pixel, that xwd writes for a 24-bit TrueColor screen.
inline std::optional<XImage> ReadXwd(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (data.size() < 100) return std::nullopt;
  auto card32 = [&](size_t index) {
    size_t o = index * 4;
    return uint32_t{data[o]} << 24 | uint32_t{data[o + 1]} << 16 | uint32_t{data[o + 2]} << 8 |
           data[o + 3];
  };
  uint32_t header_size = card32(0), format = card32(2), width = card32(4), height = card32(5),
           byte_order = card32(7), bits_per_pixel = card32(11), bytes_per_line = card32(12),
           red_mask = card32(14), green_mask = card32(15), blue_mask = card32(16),
           colours = card32(19);
  if (format != 2 || bits_per_pixel != 32 || red_mask != 0xFF0000 || green_mask != 0xFF00 ||
      blue_mask != 0xFF) {
    return std::nullopt;
  }
  size_t offset = header_size + static_cast<size_t>(colours) * 12;
  if (data.size() < offset + static_cast<size_t>(bytes_per_line) * height) return std::nullopt;
  XImage image;
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  image.pixels.resize(static_cast<size_t>(width) * height);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      const uint8_t* p = &data[offset + y * bytes_per_line + x * 4];
      uint32_t v = byte_order == 0
                       ? (uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0])
                       : (uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]);
      image.pixels[y * width + x] = v & 0xFFFFFF;
    }
  }
  return image;
}

}  // namespace vortelle::testing
