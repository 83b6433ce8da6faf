/*
 * Runs a built tool as its own program for a test. The command line is made of single-quoted
 * words, with input from /dev/null and both outputs sent to files. The tool runs through
 * std::system, and its outputs are read into a ToolRun and the files then deleted. Listing sorts a
 * directory's names so a test can check what a run left behind.
 */
#pragma once

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace vortelle::testing {

inline std::filesystem::path ToolPath(const std::string& name) {
  return std::filesystem::path(VORTELLE_BINARY_DIR) / "tools" / name;
}

struct ToolRun {
  // Stays -1 when the program did not exit normally, as when a signal ends it.
  int exit_code = -1;
  std::string output;  // standard output
  std::string errors;  // standard error
};

inline std::string Quoted(const std::string& word) {
  std::string quoted = "'";
  // Each single quote becomes '\'' (close the quote, an escaped quote, reopen), so it's becomes
  // 'it'\''s'. The shell then takes every word as written, spaces and $ included.
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs a program with its arguments, each passed as it is; its output lands in files in `dir`.
inline ToolRun RunProgram(const std::filesystem::path& dir, const std::filesystem::path& program,
                          const std::vector<std::string>& arguments) {
  const std::filesystem::path out = dir / "tool-output.txt";
  const std::filesystem::path err = dir / "tool-errors.txt";
  std::string command = Quoted(program.string());
  for (const std::string& argument : arguments) {
    command += ' ';
    command += Quoted(argument);
  }
  command += " </dev/null >";
  command += Quoted(out.string());
  command += " 2>";
  command += Quoted(err.string());
  const int status = std::system(command.c_str());
  ToolRun run;
  // std::system returns a wait status, so the exit code is taken out of it only for a normal exit.
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.output = ReadText(out);
  run.errors = ReadText(err);
  // Deleting both files keeps them out of a later Listing, and a later run never reads this run's
  // output.
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return run;
}

// The names in a directory, for checking that a tool left nothing behind.
inline std::vector<std::string> Listing(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator gives no set order; sorting lets a test compare against a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace vortelle::testing
