#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "app/command_line.hpp"
#include "hosts/show_reload.hpp"
#include "runner/show.hpp"

namespace vortelle::app {

// The first line, counted from 1, at which two versions of a script differ (a line added at the
// end counts); 0 when they are the same.
int64_t FirstChangedLine(const std::vector<std::string>& before,
                         const std::vector<std::string>& after);

// --watch: what the window needs to reload a show whose files were written. As an observer in
// front of the run log it sees every line the runs start, replays included, and so knows when
// each line first ran in the run on the screen; it keeps the script's lines as last played, to
// find the first line that changed.
class ShowWatch : public runner::ShowObserver {
 public:
  // The checker's report of each new script goes to `report`.
  ShowWatch(const AppOptions& options, std::ostream& report);

  // The observer that sees the lines after this one (the run log), if any.
  void SetNext(runner::ShowObserver* next) { next_ = next; }
  // The files of the show as it stands: its script, its font and the pictures it loads.
  std::vector<std::filesystem::path> Files() const;
  // The files changed while the show stood at `now_us`: reports on the new script and says where
  // the reloaded show takes up, at `now_us` or earlier, where the first changed line first ran.
  hosts::ShowReload Reload(uint64_t now_us);

  void ScriptOpened(const runner::Show& show) override;
  void LineStarted(const runner::Show& show) override;
  void LineFinished(const runner::Show& show) override;
  void ShowFinished(uint32_t tick, int exit_code, std::string_view how) override;

 private:
  AppOptions options_;
  std::ostream& report_;
  runner::ShowObserver* next_ = nullptr;
  std::vector<std::string> lines_;
  std::map<int64_t, uint64_t> first_run_us_;  // line number -> when it first ran in this run
};

}  // namespace vortelle::app
