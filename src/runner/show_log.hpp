#pragma once

#include <ostream>

#include "runner/show.hpp"

namespace vortelle::runner {

// The run log: one line for every script line that runs (the tick count when it started, the
// line number and the line as written) and a last line saying how the show ended. Control
// characters and bytes above 127 are written as \xNN, so every entry stays one line of ASCII.
// Each entry is flushed as it is written.
//
//   tick 91 pass 1 line 3: DELAY 5
//   tick 181 end: end of script (exit code 0)
class ShowLog : public ShowObserver {
 public:
  explicit ShowLog(std::ostream& out) : out_(out) {}
  void LineStarted(const Show& show) override;
  void ShowFinished(uint32_t tick, int exit_code, std::string_view how) override;

 private:
  std::ostream& out_;
};

}  // namespace vortelle::runner
