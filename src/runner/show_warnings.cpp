#include "runner/show_warnings.hpp"

namespace vortelle::runner {

void ShowWarnings::Warn(const std::string& what, const std::string& where) {
  if (out_ == nullptr || !given_.insert(what).second) return;
  *out_ << "vortelle: warning: " << what;
  if (!where.empty()) *out_ << " (" << where << ")";
  *out_ << '\n';
}

}  // namespace vortelle::runner
