#include "runner/show_log.hpp"

#include "platform/text.hpp"

namespace vortelle::runner {

void ShowLog::LineStarted(const Show& show) {
  // The clock as it stands, without charging pending drawing time, so that logging never
  // changes the show's timing.
  out_ << "tick " << show.machine().clock().Ticks() << " pass " << show.pass << " line "
       << show.line_number << ": " << platform::EscapeUnprintable(show.raw_line) << '\n';
  // Written through at once, so that `tail -f` follows the show and a run that is killed keeps
  // every line that ran.
  out_.flush();
}

void ShowLog::ShowFinished(uint32_t tick, int exit_code, std::string_view how) {
  out_ << "tick " << tick << " end: " << platform::EscapeUnprintable(how) << " (exit code "
       << exit_code << ")\n";
  out_.flush();
}

}  // namespace vortelle::runner
