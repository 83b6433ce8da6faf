#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/result.hpp"

namespace vortelle::hosts {

// Tells the window when one of a show's files has been written on the disk. The kernel reports
// changes in the files' folders (inotify: a file closed after writing, or renamed into place, as
// editors save); a thread of its own blocks until it does, gathers what comes within a moment,
// and posts one SDL event of the type given, which wakes the window's wait. Nothing polls.
class FileWatch {
 public:
  static platform::Result<std::unique_ptr<FileWatch>> Start(
      const std::vector<std::filesystem::path>& files, uint32_t sdl_event_type);
  ~FileWatch();
  FileWatch(const FileWatch&) = delete;
  FileWatch& operator=(const FileWatch&) = delete;

  // The files to watch from now on (a reloaded show may load other pictures).
  platform::Result<void> Watch(const std::vector<std::filesystem::path>& files);

 private:
  struct Watched {
    int descriptor = -1;
    std::filesystem::path folder;
    std::vector<std::string> names;
  };

  FileWatch(int inotify_fd, int stop_fd, uint32_t sdl_event_type)
      : inotify_fd_(inotify_fd), stop_fd_(stop_fd), sdl_event_type_(sdl_event_type) {}
  void Run();
  // True when the events read name a watched file.
  bool ReadEvents();

  int inotify_fd_;
  int stop_fd_;
  uint32_t sdl_event_type_;
  std::mutex mutex_;
  std::vector<Watched> watched_;
  std::thread thread_;
};

}  // namespace vortelle::hosts
