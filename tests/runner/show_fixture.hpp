#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/headless/headless_host.hpp"
#include "platform/machine.hpp"
#include "runner/player.hpp"
#include "runner/show.hpp"
#include "runner/show_log.hpp"
#include "support/temp_directory.hpp"

namespace vortelle::testing {

// A stroke font of empty glyphs, record length 4, as start-up needs one to be there.
inline std::string EmptyFont() {
  std::string font = "4\r\n ";
  font.append(95 * 4, '\0');
  return font;
}

// What a test sees of one script line, or of the moment a pass opened its script.
struct Snapshot {
  int pass = 0;
  int64_t line_number = 0;
  std::string raw_line;
  uint32_t tick_started = 0;
  uint32_t tick_finished = 0;
  bool finished = false;
  show::ShowSettings settings;
  show::ScreenState screen;
  std::string script_name;
  uint32_t random_state = 0;
};

class Recorder : public runner::ShowObserver {
 public:
  void ScriptOpened(const runner::Show& show) override { opened.push_back(Take(show)); }
  void LineStarted(const runner::Show& show) override {
    lines.push_back(Take(show));
    if (on_line) on_line(show);
  }
  void LineFinished(const runner::Show& show) override {
    Snapshot& last = lines.back();
    last.finished = true;
    last.tick_finished = show.machine().clock().Ticks();
    last.settings = show.settings;
    last.screen = show.screen;
    last.random_state = show.machine().random().state();
  }
  void ShowFinished(uint32_t tick, int exit_code, std::string_view how) override {
    end_tick = tick;
    end_code = exit_code;
    end_how = how;
  }

  std::vector<Snapshot> opened;
  std::vector<Snapshot> lines;
  uint32_t end_tick = 0;
  int end_code = -1;
  std::string end_how;
  // Runs as a line starts: lets a test act inside the show (draw, throw, use the generator).
  std::function<void(const runner::Show&)> on_line;

 private:
  static Snapshot Take(const runner::Show& show) {
    Snapshot s;
    s.pass = show.pass;
    s.line_number = show.line_number;
    s.raw_line = show.raw_line;
    s.tick_started = show.machine().clock().Ticks();
    s.settings = show.settings;
    s.screen = show.screen;
    s.script_name = show.script_name;
    s.random_state = show.machine().random().state();
    return s;
  }
};

// Makes the host a show runs on, below the tick events; `schedule` is what lies ahead on them.
using HostFactory = std::function<std::unique_ptr<platform::Host>(
    hosts::HeadlessOptions options, const hosts::TickSchedule& schedule)>;

inline std::unique_ptr<platform::Host> MakeHeadlessHost(hosts::HeadlessOptions options,
                                                        const hosts::TickSchedule& schedule) {
  options.schedule = &schedule;
  return std::make_unique<hosts::HeadlessHost>(std::move(options));
}

struct PlayOptions {
  std::string command_tail;
  int passes = 1;
  hosts::HeadlessOptions headless;  // scripted input for the default headless host
  hosts::TickEventsOptions events;  // screenshots and the tick limit, around the host
  HostFactory make_host = MakeHeadlessHost;
  platform::MachineOptions machine = Defaults();
  bool write_font = true;
  bool warnings = true;
  bool splash = true;

  static platform::MachineOptions Defaults() {
    platform::MachineOptions options;
    options.speed = platform::Speed::Max;
    return options;
  }
};

// Plays a script through the Player (on the headless host unless the options name another) in a
// temporary directory. The machine stays for
// inspection after the run.
class ShowRun {
 public:
  ShowRun() = default;

  int Play(std::string_view script, PlayOptions options = {}) {
    if (options.write_font) dir.Write("HELV12.GFN", EmptyFont());
    dir.Write("VORTELLE.SPT", script);
    return PlayHere(std::move(options));
  }
  // Plays whatever the directory holds.
  int PlayHere(PlayOptions options) {
    options.machine.directory = dir.path();
    options.machine.out = &out;
    options.machine.err = &err;
    host = std::make_unique<hosts::TickEventsHost>(std::move(options.events));
    host->Wrap(options.make_host(std::move(options.headless), *host));
    machine = std::make_unique<platform::Machine>(*host, options.machine);
    log_observer = std::make_unique<runner::ShowLog>(log);
    Tee tee{&recorder, log_observer.get()};
    runner::PlayerOptions player;
    player.command_tail = options.command_tail;
    player.passes = options.passes;
    player.observer = &tee;
    player.warnings = options.warnings;
    player.splash = options.splash;
    exit_code = runner::Player(*machine, player).Run();
    return exit_code;
  }

  TempDirectory dir;
  Recorder recorder;
  std::ostringstream out;
  std::ostringstream err;
  std::ostringstream log;
  std::unique_ptr<hosts::TickEventsHost> host;
  std::unique_ptr<platform::Machine> machine;
  std::unique_ptr<runner::ShowLog> log_observer;
  int exit_code = -1;

 private:
  // Passes every event to the recorder and the log.
  struct Tee : runner::ShowObserver {
    Tee(ShowObserver* a, ShowObserver* b) : a(a), b(b) {}
    void ScriptOpened(const runner::Show& s) override {
      a->ScriptOpened(s);
      b->ScriptOpened(s);
    }
    void LineStarted(const runner::Show& s) override {
      b->LineStarted(s);
      a->LineStarted(s);
    }
    void LineFinished(const runner::Show& s) override {
      a->LineFinished(s);
      b->LineFinished(s);
    }
    void ShowFinished(uint32_t t, int c, std::string_view h) override {
      a->ShowFinished(t, c, h);
      b->ShowFinished(t, c, h);
    }
    ShowObserver* a;
    ShowObserver* b;
  };
};

// The screen state as start-up leaves it when the script begins, taken from a real start-up.
inline const show::ScreenState& ScreenAfterStartUp() {
  static const show::ScreenState screen = [] {
    ShowRun run;
    run.Play("");
    return run.recorder.opened.at(0).screen;
  }();
  return screen;
}

}  // namespace vortelle::testing
