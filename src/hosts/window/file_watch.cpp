#include "hosts/window/file_watch.hpp"

#include <SDL.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

namespace vortelle::hosts {

namespace {

// An editor's save is several events (written, closed, renamed); those that come this soon
// after the first make one reload.
constexpr std::chrono::milliseconds kGather{30};
constexpr uint32_t kChanges = IN_CLOSE_WRITE | IN_MOVED_TO;

}  // namespace

platform::Result<std::unique_ptr<FileWatch>> FileWatch::Start(
    const std::vector<std::filesystem::path>& files, uint32_t sdl_event_type) {
  const int inotify_fd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (inotify_fd < 0) return platform::Error{std::string("inotify: ") + std::strerror(errno)};
  const int stop_fd = ::eventfd(0, EFD_CLOEXEC);
  if (stop_fd < 0) {
    ::close(inotify_fd);
    return platform::Error{std::string("eventfd: ") + std::strerror(errno)};
  }
  std::unique_ptr<FileWatch> watch(new FileWatch(inotify_fd, stop_fd, sdl_event_type));
  platform::Result<void> watching = watch->Watch(files);
  if (!watching) return watching.error();
  watch->thread_ = std::thread([w = watch.get()] { w->Run(); });
  return watch;
}

FileWatch::~FileWatch() {
  if (thread_.joinable()) {
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t written = ::write(stop_fd_, &one, sizeof one);
    thread_.join();
  }
  ::close(stop_fd_);
  ::close(inotify_fd_);
}

platform::Result<void> FileWatch::Watch(const std::vector<std::filesystem::path>& files) {
  std::lock_guard lock(mutex_);
  for (const Watched& watched : watched_) ::inotify_rm_watch(inotify_fd_, watched.descriptor);
  watched_.clear();
  for (const std::filesystem::path& file : files) {
    const std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
    auto same = [&](const Watched& w) { return w.folder == folder; };
    auto it = std::find_if(watched_.begin(), watched_.end(), same);
    if (it == watched_.end()) {
      const int descriptor = ::inotify_add_watch(inotify_fd_, folder.c_str(), kChanges);
      if (descriptor < 0) {
        return platform::Error{"--watch: " + folder.string() + ": " + std::strerror(errno)};
      }
      watched_.push_back({descriptor, folder, {}});
      it = watched_.end() - 1;
    }
    it->names.push_back(file.filename().string());
  }
  return {};
}

bool FileWatch::ReadEvents() {
  alignas(inotify_event) char buffer[4096];
  bool changed = false;
  while (true) {
    const ssize_t got = ::read(inotify_fd_, buffer, sizeof buffer);
    if (got <= 0) return changed;
    std::lock_guard lock(mutex_);
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if (event->len == 0) continue;
      const std::string name(event->name);
      for (const Watched& watched : watched_) {
        if (watched.descriptor != event->wd) continue;
        changed = changed || std::find(watched.names.begin(), watched.names.end(), name) !=
                                 watched.names.end();
      }
    }
  }
}

void FileWatch::Run() {
  pollfd fds[2] = {{inotify_fd_, POLLIN, 0}, {stop_fd_, POLLIN, 0}};
  // Waits up to `timeout_ms` (-1: for ever); false once the window asks the thread to stop.
  const auto wait = [&](int timeout_ms) {
    fds[0].revents = fds[1].revents = 0;
    const int ready = ::poll(fds, 2, timeout_ms);
    return !(ready < 0 && errno != EINTR) && fds[1].revents == 0;
  };
  while (true) {
    if (!wait(-1)) return;
    if (!(fds[0].revents & POLLIN) || !ReadEvents()) continue;
    // Gather the rest of the save until a fixed moment after its first event, then wake the
    // window once. Other files of the folder may change all the time (a log, a screenshot
    // written again and again): their events are read and dropped, and never put the moment off.
    const auto deadline = std::chrono::steady_clock::now() + kGather;
    for (auto now = std::chrono::steady_clock::now(); now < deadline;
         now = std::chrono::steady_clock::now()) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
      if (!wait(static_cast<int>(left.count()))) return;
      if (fds[0].revents & POLLIN) ReadEvents();
    }
    SDL_Event event{};
    event.type = sdl_event_type_;
    SDL_PushEvent(&event);
  }
}

}  // namespace vortelle::hosts
