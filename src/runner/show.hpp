#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "images/image_slots.hpp"
#include "platform/machine.hpp"
#include "runner/script_file.hpp"
#include "runner/show_warnings.hpp"
#include "runner/waits.hpp"
#include "show/screen_state.hpp"
#include "show/show_settings.hpp"
#include "text/gfn_font.hpp"
#include "transitions/catalogue.hpp"

namespace vortelle::runner {

struct Show;

// Watches a show from outside without changing it: the run log and tests. It sees the show, and
// the machine through it, as const.
class ShowObserver {
 public:
  virtual ~ShowObserver() = default;
  // Start-up has opened the script; the interpreter is about to read the first line.
  virtual void ScriptOpened(const Show& show) { (void)show; }
  // A line that matches a command is about to run (show.line_number, show.raw_line).
  virtual void LineStarted(const Show& show) { (void)show; }
  // That line's command has completed.
  virtual void LineFinished(const Show& show) { (void)show; }
  // The show is over and its exit path has run; `how` says how it ended.
  virtual void ShowFinished(uint32_t tick, int exit_code, std::string_view how) {
    (void)tick, (void)exit_code, (void)how;
  }
};

// Everything that lives for one pass of start-up. LOOP throws it away and start-up builds a new
// one; only the Machine (clock, random generator) outlives it.
struct Show {
  Show(platform::Machine& machine, std::string command_tail, int pass = 1,
       ShowObserver* observer = nullptr)
      : command_tail(std::move(command_tail)), pass(pass), observer(observer), machine_(&machine) {}
  Show(const Show&) = delete;
  Show& operator=(const Show&) = delete;

  // The machine the show runs on; const through a const Show.
  platform::Machine& machine() { return *machine_; }
  const platform::Machine& machine() const { return *machine_; }

  show::ScreenState screen;
  show::ShowSettings settings;
  std::optional<images::SlotTable> slots;  // created by start-up once the splash screen is done
  text::FontTable fonts;
  transitions::TransitionState transitions;
  MouseLayer mouse;
  uint16_t adapter_flags = 0;  // DetectAdapter's answer, kept once it is non-zero

  std::string command_tail;  // the script name as the command line gave it
  int pass = 1;              // 1 for the first run, 2 after the first LOOP, ...
  std::string script_name;
  std::optional<ScriptFile> script;
  int64_t line_number = 0;  // of the line last read, from 1
  std::string raw_line;     // that line as read
  std::string line;         // ScriptLine: the same after FoldLine
  ShowObserver* observer = nullptr;
  bool splash = true;                // false: start-up skips the title screen (test harnesses only)
  ShowWarnings* warnings = nullptr;  // not owned; may be null

 private:
  platform::Machine* machine_;
};

}  // namespace vortelle::runner
