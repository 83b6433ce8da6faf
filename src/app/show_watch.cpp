/*
 * Supports --watch: when the show's files change, it works out where the reloaded show takes up
 * and what the window must know about it. ShowWatch sits in the observer chain, records for each
 * line the clock at its first start in the current run, and passes every event on to next_. Reload
 * rereads the script and finds the first changed line against the lines last kept. It takes up at
 * the earlier of now and that line's first start, runs the checker over the new script, and maps
 * chapters and length again with a dry run.
 */
#include "app/show_watch.hpp"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "app/check_mode.hpp"
#include "app/show_moment.hpp"
#include "platform/dos.hpp"
#include "platform/machine.hpp"
#include "runner/script_file.hpp"
#include "runner/show_files.hpp"
#include "runner/start_up.hpp"

namespace vortelle::app {

namespace {

platform::Dos ShowDos(const AppOptions& options) {
  return platform::Dos(options.directory, platform::Dos::kDefaultFreeMemory, options.root);
}

std::vector<std::string> ScriptLines(const AppOptions& options) {
  return runner::ReadScriptLines(ShowDos(options), runner::ScriptNameFromTail(options.script));
}

// Tenths are cut, not rounded: 65,432,100 us is 654 tenths, printed "1:05.4".
std::string MinutesAndSeconds(uint64_t us) {
  char text[32];
  const uint64_t tenths = us / 100'000;
  std::snprintf(text, sizeof text, "%llu:%02llu.%llu",
                static_cast<unsigned long long>(tenths / 600),
                static_cast<unsigned long long>(tenths / 10 % 60),
                static_cast<unsigned long long>(tenths % 10));
  return text;
}

}  // namespace

int64_t FirstChangedLine(const std::vector<std::string>& before,
                         const std::vector<std::string>& after) {
  // Before A,B,C and after A,X give 2. After A,B,C,D gives 4, the added line. After A,B gives 3.
  const size_t common = std::min(before.size(), after.size());
  for (size_t i = 0; i < common; ++i) {
    if (before[i] != after[i]) return static_cast<int64_t>(i) + 1;
  }
  if (before.size() == after.size()) return 0;
  return static_cast<int64_t>(common) + 1;
}

// The lines read here are the base the first Reload compares against.
ShowWatch::ShowWatch(const AppOptions& options, std::ostream& report)
    : options_(options), report_(report), lines_(ScriptLines(options)) {}

std::vector<std::filesystem::path> ShowWatch::Files() const {
  std::vector<std::filesystem::path> files;
  for (const runner::ShowFile& file :
       runner::ShowFiles(ShowDos(options_), runner::ScriptNameFromTail(options_.script))) {
    files.push_back(file.path);
  }
  return files;
}

hosts::ShowReload ShowWatch::Reload(uint64_t now_us) {
  std::vector<std::string> lines = ScriptLines(options_);
  const int64_t changed = FirstChangedLine(lines_, lines);
  lines_ = std::move(lines);
  uint64_t target_us = now_us;
  // Lines run in order: the first of those from the changed one on that ran, ran first.
  if (auto ran = first_run_us_.lower_bound(changed); changed > 0 && ran != first_run_us_.end()) {
    target_us = std::min(target_us, ran->second);
  }
  report_ << "vortelle: the show's files changed; it takes up again at "
          << MinutesAndSeconds(target_us) << '\n';
  // A copy set to check and not run, so the report covers the new script without disturbing
  // options_.
  AppOptions check = options_;
  check.check = true;
  check.run = false;
  RunCheckMode(check, report_);
  report_.flush();
  ShowMap map = MapShow(options_);
  // Files() is asked again because the new script may load other files.
  return {target_us, std::move(map.chapters_us), map.length_us, Files()};
}

void ShowWatch::ScriptOpened(const runner::Show& show) {
  // A first pass begins a new run, so old times go. Later passes keep the times of earlier ones.
  if (show.pass == 1) first_run_us_.clear();
  if (next_) next_->ScriptOpened(show);
}

void ShowWatch::LineStarted(const runner::Show& show) {
  // emplace leaves an existing entry alone, so a line keeps its first start, not the time of a
  // replay.
  first_run_us_.emplace(show.line_number, show.machine().clock().NowMicroseconds());
  if (next_) next_->LineStarted(show);
}

void ShowWatch::LineFinished(const runner::Show& show) {
  if (next_) next_->LineFinished(show);
}

void ShowWatch::ShowFinished(uint32_t tick, int exit_code, std::string_view how) {
  if (next_) next_->ShowFinished(tick, exit_code, how);
}

}  // namespace vortelle::app
