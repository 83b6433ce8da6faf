#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace vortelle::testing {

// What a shell command did: its exit status (-1 when it did not exit on its own) and what it
// wrote to standard output (callers add 2>&1 for standard error too).
struct ShellResult {
  int exit_code = -1;
  std::string output;
};

// One word for the shell, whatever it holds: in single quotes, each ' within written as '\''
// (close the quotes, an escaped quote, open them again). A quoted word can be quoted again, as
// the whole of a command for `sh -c` or script(1).
inline std::string Quoted(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  quoted += '\'';
  return quoted;
}
inline std::string Quoted(const std::string& text) { return Quoted(std::string_view(text)); }
inline std::string Quoted(const char* text) { return Quoted(std::string_view(text)); }
inline std::string Quoted(const std::filesystem::path& path) {
  return Quoted(std::string_view(path.native()));
}

// Runs a command line through the shell and collects what it writes to standard output.
inline ShellResult RunShell(const std::string& command) {
  ShellResult result;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  char buffer[1 << 16];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
  const int status = pclose(pipe);
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace vortelle::testing
