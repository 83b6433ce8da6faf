#include "check/check_run.hpp"

#include "runner/player.hpp"

namespace vortelle::check {

namespace {

// Keeps the last line that started, for a failure's report.
class LineWatcher : public runner::ShowObserver {
 public:
  void LineStarted(const runner::Show& show) override {
    line_number = show.line_number;
    raw_line = show.raw_line;
  }
  int64_t line_number = 0;
  std::string raw_line;
};

}  // namespace

CheckedRun RunShowForCheck(platform::Machine& machine, std::string_view command_tail) {
  LineWatcher watcher;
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
  return run;
}

}  // namespace vortelle::check
