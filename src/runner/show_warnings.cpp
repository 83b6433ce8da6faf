#include "runner/show_warnings.hpp"

#include "platform/text.hpp"

namespace vortelle::runner {

void ShowWarnings::Warn(const std::string& what, const std::string& where) {
  if (out_ == nullptr || !given_.insert(what).second) return;
  // A warning names the show's files and quotes its lines: escaped, they reach the terminal as
  // plain text.
  *out_ << "vortelle: warning: " << platform::EscapeUnprintable(what);
  if (!where.empty()) *out_ << " (" << platform::EscapeUnprintable(where) << ")";
  *out_ << '\n';
}

}  // namespace vortelle::runner
