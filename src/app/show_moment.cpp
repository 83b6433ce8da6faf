/*
 * Turns the TIME values of --start-at and --stop-at into emulated microseconds, and maps a show's
 * chapters; both can need a dry run of the show on a headless host. ParseShowMoment reads seconds,
 * m:ss or line:N. ResolveMoment passes a time straight through. For a line, it plays the show with
 * a LineWatcher that throws LineFound when that line first starts, so the clock reading leaves the
 * player through the exception. MapShow plays the show with a ChapterWatcher and returns the
 * sorted chapter starts and the clock at the end. Both runs drop screenshots and warnings and keep
 * the machine's output off the terminal.
 */
#include "app/show_moment.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>
#include <string>
#include <system_error>

#include "app/command_line.hpp"
#include "app/host_stack.hpp"
#include "hosts/headless/headless_stack.hpp"
#include "platform/machine.hpp"
#include "runner/chapters.hpp"
#include "runner/player.hpp"
#include "runner/show.hpp"

namespace vortelle::app {

namespace {

// A moment further than this from the start (a day) is a mistake, not a show.
constexpr double kLatestSeconds = 86'400;

// The whole text must be one base-10 integer. Trailing text, overflow and empty text fail, and so
// does a leading '+'. A leading '-' parses, so callers check the range: "12" gives 12, "12a"
// fails.
std::optional<int64_t> WholeNumber(std::string_view text) {
  int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// Only digits and '.' get past the first check, so from_chars never sees a sign, an exponent,
// "inf" or "nan": "12.5" gives 12.5, and "1e3" fails.
std::optional<double> Seconds(std::string_view text) {
  if (text.empty() || text.find_first_not_of("0123456789.") != std::string_view::npos) {
    return std::nullopt;
  }
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Stops a dry run at the first start of a line.
struct LineFound {
  // The clock reading at the start of the wanted line, carried out of Player::Run by the throw.
  uint64_t us = 0;
};

// Matches on the line number at its first LineStarted, so only the first time the line runs
// counts, even when later passes run it again.
class LineWatcher : public runner::ShowObserver {
 public:
  explicit LineWatcher(int64_t line) : line_(line) {}
  void LineStarted(const runner::Show& show) override {
    if (show.line_number == line_) throw LineFound{show.machine().clock().NowMicroseconds()};
  }

 private:
  int64_t line_;
};

// A dry run looks at no more of a show than this (half an hour).
constexpr uint32_t kMostDryRunTicks = 32'768;

// Records a time for every start of a chapter line, repeats included; MapShow sorts the times and
// drops duplicates.
class ChapterWatcher : public runner::ShowObserver {
 public:
  void LineStarted(const runner::Show& show) override {
    if (runner::IsChapterLine(show.line)) {
      times_us.push_back(show.machine().clock().NowMicroseconds());
    }
  }
  std::vector<uint64_t> times_us;
};

}  // namespace

ShowMap MapShow(const AppOptions& options) {
  hosts::HeadlessStackOptions stack = HeadlessStackFor(options);
  stack.events.screenshots.clear();
  // The dry run stops at the smaller of --max-ticks and kMostDryRunTicks, or at kMostDryRunTicks
  // when --max-ticks is not given.
  stack.events.max_ticks = std::min(options.max_ticks.value_or(kMostDryRunTicks), kMostDryRunTicks);
  std::unique_ptr<hosts::TickEventsHost> host = hosts::MakeHeadlessStack(std::move(stack));
  // A stream with no buffer discards every write, so the show's messages go nowhere.
  std::ostream quiet(nullptr);
  platform::Machine machine(*host, MachineOptionsFor(options, quiet, quiet));
  ChapterWatcher watcher;
  runner::PlayerOptions player_options;
  player_options.command_tail = options.script;
  player_options.passes = options.passes.value_or(1);
  player_options.observer = &watcher;
  player_options.warnings = false;
  runner::Player(machine, player_options).Run();
  // length_us is the clock where the run stopped: the show's end, or the tick cap.
  ShowMap map{std::move(watcher.times_us), machine.clock().NowMicroseconds()};
  // Leaves each time once, in order: times 5, 2, 5 become 2, 5.
  std::sort(map.chapters_us.begin(), map.chapters_us.end());
  map.chapters_us.erase(std::unique(map.chapters_us.begin(), map.chapters_us.end()),
                        map.chapters_us.end());
  return map;
}

platform::Result<ShowMoment> ParseShowMoment(std::string_view text) {
  const std::string said(text);
  const platform::Error bad{said + ": give seconds (such as 12 or 12.5), m:ss (1:05) or line:N"};
  ShowMoment moment;
  // line:N needs a whole number of at least 1, so "line:0", "line:-2" and "line:" are refused.
  if (text.substr(0, 5) == "line:") {
    std::optional<int64_t> line = WholeNumber(text.substr(5));
    if (!line || *line < 1) return bad;
    moment.line = *line;
    return moment;
  }
  double seconds = 0;
  if (size_t colon = text.find(':'); colon != std::string_view::npos) {
    std::optional<int64_t> minutes = WholeNumber(text.substr(0, colon));
    std::optional<double> rest = Seconds(text.substr(colon + 1));
    // Minutes must be whole and not negative, and seconds below 60. At least two characters must
    // follow the colon, so "1:5" is refused, while "1:05" (65 seconds) and "1:5.5" pass. "1:2:3"
    // fails because the seconds part holds a colon.
    if (!minutes || *minutes < 0 || !rest || *rest >= 60 || text.size() - colon < 3) return bad;
    seconds = static_cast<double>(*minutes) * 60 + *rest;
  } else {
    std::optional<double> plain = Seconds(text);
    if (!plain) return bad;
    seconds = *plain;
  }
  // More than kLatestSeconds is refused, for example 86400.5.
  if (!(seconds <= kLatestSeconds)) return bad;
  // Rounds to the nearest microsecond: 12.5 gives 12,500,000.
  moment.us = static_cast<uint64_t>(std::llround(seconds * 1e6));
  return moment;
}

Outcome<uint64_t> ResolveMoment(const AppOptions& options, const char* option,
                                const ShowMoment& moment) {
  // ParseShowMoment sets exactly one of us and line, so without a time, line holds a value.
  if (moment.us) return *moment.us;
  hosts::HeadlessStackOptions stack = HeadlessStackFor(options);
  stack.events.screenshots.clear();
  std::unique_ptr<hosts::TickEventsHost> host = hosts::MakeHeadlessStack(std::move(stack));
  std::ostringstream quiet;
  platform::Machine machine(*host, MachineOptionsFor(options, quiet, quiet));
  LineWatcher watcher(*moment.line);
  runner::PlayerOptions player_options;
  player_options.command_tail = options.script;
  player_options.passes = options.passes.value_or(1);
  player_options.observer = &watcher;
  player_options.warnings = false;
  // Only LineFound is caught. A run that returns normally never reached the line.
  try {
    runner::Player(machine, player_options).Run();
  } catch (const LineFound& found) {
    return found.us;
  }
  return UsageError(std::string(option) + " line:" + std::to_string(*moment.line) +
                    ": the show never runs that line");
}

}  // namespace vortelle::app
