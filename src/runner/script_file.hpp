#pragma once

#include <cstddef>
#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos.hpp"

namespace vortelle::runner {

// The show script, read line by line from start-up to the end of the show. A carriage return
// ends a line and a line feed right after it is skipped; a line feed on its own also ends a
// line, so files written with bare line feeds read line by line too. Ctrl-Z (1Ah) marks the end
// of the file, and a last line without a line end is read like any other. Every other byte, NUL
// and bytes above 127 included, is part of the line, except a UTF-8 byte-order mark at the very
// start of the file, which is skipped (no script of the time starts with one).
class ScriptFile {
 public:
  // Lines longer than this end the show with "Out of memory", as a string too long for the
  // program's memory would. A string of the show's language holds 32,767 characters; twice that
  // leaves room for the command and the quotes, and keeps a hostile script's cost small.
  static constexpr size_t kMaxLineBytes = size_t{64} << 10;

  explicit ScriptFile(std::unique_ptr<std::istream> in);

  // Opens the script by its DOS name. A missing file or directory, a directory, an unreadable
  // file and anything the DOS services refuse to open (a pipe, a name outside the show's folder)
  // end the show with the fatal error report, the name as its detail.
  static ScriptFile Open(const platform::Dos& dos, std::string_view name);

  // True at the end of the bytes or at a Ctrl-Z.
  bool AtEnd();
  // The next line, without its line end. Call only when AtEnd() is false.
  std::string ReadLine();

 private:
  std::unique_ptr<std::istream> in_;
  bool first_line_ = true;
};

// The lines of the script `name` as the show reads them, as far as they can be read; none when
// it cannot be opened (the show says why when it plays).
std::vector<std::string> ReadScriptLines(const platform::Dos& dos, std::string_view name);

}  // namespace vortelle::runner
