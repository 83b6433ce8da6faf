#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace vortelle::show {

// The ways out of a show. The interpreter never returns: these travel up to the Player, which
// runs the matching exit path and turns them into an exit code. They share one base, so that
// code which must let every one of them through can catch ShowExit and rethrow.
struct ShowExit {
  virtual ~ShowExit() = default;
};

// EndShow: the end of the script, or Esc / the left button during a wait. Exit code 0.
struct ShowEnded : ShowExit {
  enum class Cause { EndOfScript, Viewer };  // the script ran out, or Esc / the left button
  explicit ShowEnded(std::string reason = {}, Cause cause = Cause::EndOfScript)
      : reason(std::move(reason)), cause(cause) {}
  std::string reason;  // for the run log: "end of script", "Esc or left mouse button"
  Cause cause = Cause::EndOfScript;
};

// RestartShow (LOOP): start-up runs again from its first step.
struct ShowRestart : ShowExit {};

// ReportError: "ERROR" at the text cursor, program ends.
struct ScriptErrorReport : ShowExit {};

// The Hercules-class machine without its resident driver.
struct HerculesDriverMissing : ShowExit {};

// A picture-loading failure: text mode, the message, program ends. The thrower only throws; the
// Player switches to text mode and writes the message on the screen and to the terminal.
struct LoadFailure : ShowExit {
  explicit LoadFailure(std::string message, std::string file = {}, std::string reason = {})
      : message(std::move(message)), file(std::move(file)), reason(std::move(reason)) {}
  // "Ran Out of memory for PCX arrays" or "An Error has occured loading file X"
  std::string message;
  // For the terminal only: the file as the script names it, and why it failed when the thrower
  // knows (empty when only a look at the file can tell).
  std::string file;
  std::string reason;
};

// The fatal error report: the standard message ("File not found", "Illegal function call", ...)
// and, where known, where it happened. `detail` is filled in by whoever knows the location (the
// interpreter adds the script name, line number and line text).
class FatalError : public ShowExit, public std::runtime_error {
 public:
  explicit FatalError(std::string message, std::string detail = {})
      : std::runtime_error(message), message_(std::move(message)), detail_(std::move(detail)) {}
  const std::string& message() const { return message_; }
  const std::string& detail() const { return detail_; }
  void set_detail(std::string detail) { detail_ = std::move(detail); }

 private:
  std::string message_;
  std::string detail_;
};

inline constexpr const char* kIllegalFunctionCall = "Illegal function call";
inline constexpr const char* kOutOfMemory = "Out of memory";
inline constexpr const char* kOverflow = "Overflow";

}  // namespace vortelle::show
