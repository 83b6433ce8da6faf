#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "hosts/window/file_watch.hpp"

namespace vortelle {
namespace {

namespace fs = std::filesystem;

// The watch posts SDL events; only the event queue is needed, no display.
class WindowFileWatch : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
    event_type_ = SDL_RegisterEvents(1);
    dir_ = fs::path(::testing::TempDir()) / ("file_watch_" + std::to_string(getpid()));
    fs::create_directories(dir_);
    std::ofstream(dir_ / "SHOW.SPT") << "CLR 1,2\r\n";
  }
  void TearDown() override {
    SDL_Quit();
    fs::remove_all(dir_);
  }
  // The events of the watch's type that come within `limit_ms` of waiting for the first.
  int EventsWithin(int limit_ms) {
    SDL_Event event;
    int count = 0;
    while (SDL_WaitEventTimeout(&event, count == 0 ? limit_ms : 0) == 1) {
      if (event.type == event_type_) ++count;
    }
    return count;
  }

  uint32_t event_type_ = 0;
  fs::path dir_;
};

TEST_F(WindowFileWatch, AFolderWhereAnotherFileIsWrittenAllTheTimeStillReportsTheSave) {
  auto watch = hosts::FileWatch::Start({dir_ / "SHOW.SPT"}, event_type_);
  ASSERT_TRUE(watch) << watch.error().message;
  // A file of the folder closed after writing every millisecond or so, as screenshots taken
  // again and again are: each is an event, none of them the show's.
  std::atomic<bool> busy{true};
  std::thread writer([&] {
    while (busy) std::ofstream(dir_ / "window.xwd") << "a screenshot";
  });
  // An editor's save: written beside, renamed into place.
  std::ofstream(dir_ / "SHOW.SPT.new") << "CLR 1,4\r\n";
  fs::rename(dir_ / "SHOW.SPT.new", dir_ / "SHOW.SPT");
  const int events = EventsWithin(5'000);
  busy = false;
  writer.join();
  EXPECT_EQ(events, 1);
}

}  // namespace
}  // namespace vortelle
