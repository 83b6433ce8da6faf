#include "runner/show_log.hpp"

namespace vortelle::runner {

namespace {
void WriteEscaped(std::ostream& out, std::string_view text) {
  constexpr char kHex[] = "0123456789ABCDEF";
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c > 0x7E) {
      out << '\\' << 'x' << kHex[c >> 4] << kHex[c & 0x0F];
    } else {
      out << ch;
    }
  }
}
}  // namespace

void ShowLog::LineStarted(const Show& show) {
  // The clock as it stands, without charging pending drawing time, so that logging never
  // changes the show's timing.
  out_ << "tick " << show.machine.clock().Ticks() << " pass " << show.pass << " line "
       << show.line_number << ": ";
  WriteEscaped(out_, show.raw_line);
  out_ << '\n';
}

void ShowLog::ShowFinished(uint32_t tick, int exit_code, std::string_view how) {
  out_ << "tick " << tick << " end: ";
  WriteEscaped(out_, how);
  out_ << " (exit code " << exit_code << ")\n";
  out_.flush();
}

}  // namespace vortelle::runner
