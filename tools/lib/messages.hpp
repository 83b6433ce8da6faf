#pragma once

#include <cstdio>
#include <string>

namespace vortelle::tools {

// Exit statuses of the authoring tools.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;  // a file could not be read or written
constexpr int kExitUsage = 2;    // a wrong option or value

// What a tool says on standard error, each line after the tool's name.
class Messages {
 public:
  explicit Messages(const char* program) : program_(program) {}

  // A failure; returns the exit status for it.
  int Fail(const std::string& message) const {
    std::fprintf(stderr, "%s: %s\n", program_, message.c_str());
    return kExitFailure;
  }
  void Warn(const std::string& message) const {
    std::fprintf(stderr, "%s: warning: %s\n", program_, message.c_str());
  }
  // A wrong option or value, and where to read about them; returns the exit status for it.
  int UsageError(const std::string& message) const {
    std::fprintf(stderr, "%s: %s\nRun '%s --help' for usage.\n", program_, message.c_str(),
                 program_);
    return kExitUsage;
  }

 private:
  const char* program_;
};

}  // namespace vortelle::tools
