#include "check/check_run.hpp"

#include "runner/player.hpp"

namespace vortelle::check {

namespace {

using WallClock = std::chrono::steady_clock;

constexpr const char* kOutOfTime = "checking time ran out";

// Keeps the last line that started, for a failure's report, and stops the show when the run has
// had its time: every line is a step of the run, whatever it costs in emulated time.
class LineWatcher : public runner::ShowObserver {
 public:
  explicit LineWatcher(std::chrono::milliseconds wall_limit)
      : deadline_(WallClock::now() + wall_limit) {}

  void LineStarted(const runner::Show& show) override {
    line_number = show.line_number;
    raw_line = show.raw_line;
    if (WallClock::now() >= deadline_) {
      out_of_time = true;
      throw platform::StopRequested{platform::StopRequested::Kind::Quit, {}, kOutOfTime};
    }
  }
  int64_t line_number = 0;
  std::string raw_line;
  bool out_of_time = false;

 private:
  WallClock::time_point deadline_;
};

}  // namespace

CheckedRun RunShowForCheck(platform::Machine& machine, std::string_view command_tail,
                           std::chrono::milliseconds wall_limit) {
  LineWatcher watcher(wall_limit);
  runner::PlayerOptions options;
  options.command_tail = std::string(command_tail);
  options.passes = 1;
  options.observer = &watcher;
  runner::Player player(machine, options);
  CheckedRun run;
  run.exit_code = player.Run();
  run.ending = player.ending();
  run.how = player.how();
  run.line_number = watcher.line_number;
  run.raw_line = watcher.raw_line;
  run.ticks = machine.clock().Ticks();
  run.out_of_time = watcher.out_of_time;
  return run;
}

}  // namespace vortelle::check
