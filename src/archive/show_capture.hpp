#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive/show_record.hpp"
#include "runner/show.hpp"

namespace vortelle::archive {

// A picture as the show revealed it: the 640 x 350 colour numbers of the front page.
struct Reveal {
  TimedLine when;
  std::vector<uint8_t> screen;
};

// Watches a show play and keeps what the archive describes it by: every text it writes (PRINT,
// FPRNT) with the tick its line started at, every FADE and CLR line as a chapter, the picture
// each FADE leaves on the screen, and the names of the pictures it loads. Passes every event
// on to `next`.
class ShowCapture : public runner::ShowObserver {
 public:
  explicit ShowCapture(runner::ShowObserver* next) : next_(next) {}

  void ScriptOpened(const runner::Show& show) override;
  void LineStarted(const runner::Show& show) override;
  void LineFinished(const runner::Show& show) override;
  void ShowFinished(uint32_t tick, int exit_code, std::string_view how) override;

  std::vector<TimedLine> texts;
  std::vector<TimedLine> chapters;
  std::vector<Reveal> reveals;
  std::vector<std::string> loaded;  // each name once, as the script writes it
  // The last line that started (0 before the first), as the check report names it.
  int64_t last_line = 0;
  std::string last_raw_line;
  // The exit code the player finished with, and the tick; none when it never finished (a
  // recording failed under it).
  std::optional<int> finished;
  uint32_t finished_tick = 0;

 private:
  runner::ShowObserver* next_;
  uint32_t line_tick_ = 0;
};

// The front page as colour numbers, 640 x 350.
std::vector<uint8_t> FrontPageColours(const platform::VideoAdapter& video);

}  // namespace vortelle::archive
