#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/machine.hpp"
#include "runner/player.hpp"

namespace vortelle::check {

// What playing the show found: the exit code, how it ended (and the same in words, for the
// report), the last line it started (0 before the first) and the tick count at the end.
struct CheckedRun {
  int exit_code = 0;
  runner::ShowEnding ending = runner::ShowEnding::EndOfScript;
  std::string how;
  int64_t line_number = 0;
  std::string raw_line;
  uint32_t ticks = 0;
  // The run took more wall time than it was given, and was stopped there.
  bool out_of_time = false;
};

// Checking a show by playing it takes at most this long: commands that cost no emulated time
// (KALID at the free drawing speed, thousands of them) must not hold the checker for minutes.
inline constexpr std::chrono::milliseconds kLongestCheckRun{10'000};

// Plays one pass of the show on the machine, whose host decides how time and input go; the exit
// paths write their messages to the machine's streams as ever.
// The run stops, as a tick limit stops it, once it has taken `wall_limit` of wall time.
CheckedRun RunShowForCheck(platform::Machine& machine, std::string_view command_tail,
                           std::chrono::milliseconds wall_limit = kLongestCheckRun);

}  // namespace vortelle::check
