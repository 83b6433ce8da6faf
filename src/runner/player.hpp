#pragma once

#include <optional>
#include <string>

#include "platform/machine.hpp"
#include "runner/exit_codes.hpp"
#include "runner/show.hpp"
#include "show/show_errors.hpp"

namespace vortelle::runner {

struct PlayerOptions {
  std::string command_tail;  // the script name as the command line gave it; empty for none
  int passes = 0;            // the show ends instead of starting pass passes + 1; 0: no limit
  ShowObserver* observer = nullptr;
  bool splash = true;  // false only in test harnesses: start-up skips the title screen (SkipSplash)
  // Warnings about the show's files go to the machine's error stream unless this is false.
  bool warnings = true;
};

// How a show ended, for the program to act on; Player::how() says it in words for people.
enum class ShowEnding {
  EndOfScript,      // the script ran out (exit code 0)
  Escape,           // Esc or the left button during a wait (0)
  LoopLimit,        // LOOP would have started a pass beyond PlayerOptions::passes (0)
  Stopped,          // the host ended it as Esc does: a tick limit, the window closed, Ctrl+Q (0)
  Starved,          // headless: a wait for input that no scripted input can end (kExitStarved)
  ScriptError,      // ERROR: a LOAD line without a blank after its file name (1)
  HerculesMissing,  // a Hercules adapter without its resident graphics driver (1)
  LoadFailure,      // a picture could not be loaded (1)
  FatalError,       // the run-time library's fatal error report, running out of memory too (1)
};

// Plays a show from start-up to its end: a fresh Show for every pass (LOOP starts one), the exit
// path that matches how the show ended, and the exit code. The clock and the random generator
// live in the Machine, so they carry on from pass to pass.
class Player {
 public:
  Player(platform::Machine& machine, PlayerOptions options)
      : machine_(machine),
        options_(std::move(options)),
        warnings_(options_.warnings ? &machine.err() : nullptr) {}

  // Plays the show; returns the exit code: 0 for the end of the script, Esc, the left button or a
  // limit; non-zero for every failure.
  int Run();

  // How the show ended, once Run has returned; and the same in a few words, for people only
  // (the run log, the checker's report, the page).
  ShowEnding ending() const { return ending_; }
  const std::string& how() const { return how_; }

 private:
  struct Ending {
    ShowEnding kind = ShowEnding::EndOfScript;
    int exit_code = kExitOk;
    std::string how;
  };

  // One pass; nothing when the pass ended in LOOP.
  std::optional<Ending> RunPass(int pass);
  Ending ReportErrorExit(const Show& show);
  Ending HerculesExit();
  Ending LoadFailureExit(const show::LoadFailure& failure, const Show& show);
  Ending FatalExit(const std::string& message, const std::string& detail);
  static Ending EndedExit(const show::ShowEnded& ended);
  Ending StopExit(const platform::StopRequested& stop);
  // The exit paths' key wait; a host that stops the show meanwhile only shortens it.
  void WaitForKeyOnExit();

  platform::Machine& machine_;
  PlayerOptions options_;
  ShowWarnings warnings_;
  ShowEnding ending_ = ShowEnding::EndOfScript;
  std::string how_;
};

}  // namespace vortelle::runner
