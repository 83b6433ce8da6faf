#pragma once

#include <ostream>
#include <set>
#include <string>

namespace vortelle::runner {

// Warnings about the show's files while it plays (a picture that is not a whole 16-colour PCX,
// an empty script): one line each on the terminal, each said once however often the show comes
// back to it. They never change what the show does. It outlives the passes of a show.
class ShowWarnings {
 public:
  // No stream: warnings are not wanted (--quiet).
  explicit ShowWarnings(std::ostream* out) : out_(out) {}

  // `what` is the warning itself, `where` the place it was seen ("SHOW.SPT, line 3"); a warning
  // already given is not given again, wherever it is seen.
  void Warn(const std::string& what, const std::string& where);

 private:
  std::ostream* out_;
  std::set<std::string> given_;
};

}  // namespace vortelle::runner
