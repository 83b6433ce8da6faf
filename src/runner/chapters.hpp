#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vortelle::runner {

// A place a viewer can jump to: a line that brings on a new picture (FADE) or clears the screen
// (CLR), with its number as the interpreter counts lines and its text as written.
struct Chapter {
  int64_t line = 0;
  std::string text;
  bool operator==(const Chapter&) const = default;
};

// True for a line, folded as the interpreter folds it, that begins a chapter.
bool IsChapterLine(std::string_view folded_line);

// The chapters of a script, in the order of their lines. The lines are read and matched as the
// interpreter reads and matches them, so a line the show skips is no chapter; reading stops,
// as the show would, at a line too long to hold.
std::vector<Chapter> ListChapters(std::unique_ptr<std::istream> script);

}  // namespace vortelle::runner
