#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "app/exit.hpp"
#include "platform/result.hpp"

namespace vortelle::app {

struct AppOptions;

// A moment of a show as the command line names it: a time from the start (seconds, such as 12
// or 12.5, or m:ss) or the first time a script line runs (line:N).
struct ShowMoment {
  std::optional<uint64_t> us;
  std::optional<int64_t> line;
};

// Parses TIME for --start-at and --stop-at; a bad value fails with a message that says what the
// option takes.
platform::Result<ShowMoment> ParseShowMoment(std::string_view text);

// The emulated time of the moment in microseconds. A line is found by a dry run of the show on
// the virtual clock with the options' input; a line the show never runs is an Exit (code 2).
Outcome<uint64_t> ResolveMoment(const AppOptions& options, const char* option,
                                const ShowMoment& moment);

// What the window's timeline shows of a show: when each chapter (runner::IsChapterLine) first
// begins, in order, and how long the show lasts. Found by a dry run on the virtual clock with
// the options' input, as a recording measures its length; a show longer than half an hour is
// looked at only that far.
struct ShowMap {
  std::vector<uint64_t> chapters_us;
  uint64_t length_us = 0;
};
ShowMap MapShow(const AppOptions& options);

}  // namespace vortelle::app
