#include "runner/player.hpp"

#include <new>
#include <string_view>

#include "platform/text.hpp"
#include "runner/exit_codes.hpp"
#include "runner/file_problems.hpp"
#include "runner/interpreter.hpp"
#include "runner/start_up.hpp"
#include "runner/waits.hpp"
#include "show/show_errors.hpp"
#include "text/rom_text.hpp"

namespace vortelle::runner {

namespace {
constexpr const char* kErrorMessage = "ERROR";
constexpr const char* kHerculesMessage = "You must run QBHERC.COM before running this program.";
constexpr const char* kHerculesPrompt = "Press any key to end.";
constexpr const char* kFatalPrompt = "Hit any key to return to system";
// The run-time library prints in white on black in the graphics mode.
constexpr uint16_t kErrorColours = 0x000F;
}  // namespace

int Player::Run() {
  std::optional<Ending> ending;
  for (int pass = 1; !ending; ++pass) {
    ending = RunPass(pass);
    if (!ending && options_.passes > 0 && pass >= options_.passes) {
      EndShowScreen(machine_);
      ending = Ending{
          ShowEnding::LoopLimit, kExitOk,
          "stopped at LOOP after " + std::to_string(pass) + (pass == 1 ? " pass" : " passes")};
    }
  }
  ending_ = ending->kind;
  how_ = ending->how;
  if (options_.observer) {
    options_.observer->ShowFinished(machine_.clock().Ticks(), ending->exit_code, how_);
  }
  return ending->exit_code;
}

std::optional<Player::Ending> Player::RunPass(int pass) {
  Show show(machine_, options_.command_tail, pass, options_.observer);
  show.splash = options_.splash;
  show.warnings = &warnings_;
  try {
    StartUp(show);
  } catch (const show::ShowRestart&) {
    return std::nullopt;
  } catch (const show::ShowEnded& ended) {
    return EndedExit(ended);
  } catch (const show::ScriptErrorReport&) {
    return ReportErrorExit(show);
  } catch (const show::HerculesDriverMissing&) {
    return HerculesExit();
  } catch (const show::LoadFailure& failure) {
    return LoadFailureExit(failure, show);
  } catch (const show::FatalError& error) {
    return FatalExit(error.message(), error.detail());
  } catch (const std::bad_alloc&) {
    return FatalExit(show::kOutOfMemory, {});
  } catch (const platform::StopRequested& stop) {
    return StopExit(stop);
  }
}

Player::Ending Player::EndedExit(const show::ShowEnded& ended) {
  const ShowEnding kind =
      ended.cause == show::ShowEnded::Cause::Viewer ? ShowEnding::Escape : ShowEnding::EndOfScript;
  return {kind, kExitOk, ended.reason.empty() ? "end of script" : ended.reason};
}

Player::Ending Player::ReportErrorExit(const Show& show) {
  // The word goes where the text cursor stands, the top-left corner; the display stays in the
  // graphics mode with the picture under it.
  try {
    text::PrintRomText(machine_, 1, 1, kErrorMessage, kErrorColours);
  } catch (const platform::StopRequested&) {
    // A tick limit reached while the word is drawn: the report stands all the same.
  }
  machine_.err() << kErrorMessage << '\n'
                 << "vortelle: a LOAD line needs a blank after the file name: "
                 << platform::EscapeUnprintable(
                        DescribeLine(show.script_name, show.line_number, show.raw_line))
                 << '\n';
  return {ShowEnding::ScriptError, kExitShowFailure, kErrorMessage};
}

Player::Ending Player::HerculesExit() {
  // The program never left the text mode it was started in.
  platform::Console& console = machine_.console();
  console.Clear();
  console.WriteLine(kHerculesMessage);
  console.Write(kHerculesPrompt);
  machine_.err() << kHerculesMessage << '\n' << kHerculesPrompt << '\n';
  WaitForKeyOnExit();
  return {ShowEnding::HerculesMissing, kExitShowFailure, "Hercules graphics driver not loaded"};
}

Player::Ending Player::LoadFailureExit(const show::LoadFailure& failure, const Show& show) {
  const std::string& message = failure.message;
  machine_.SetBiosVideoMode(platform::BiosVideoMode::Text80x25);
  machine_.console().WriteLine(message);
  machine_.err() << platform::TextScreenForTerminal(message) << '\n';
  // The show's message is all its screen says; the terminal also says which file, where, and
  // why. (A file that is there but refused, the DOS services have explained already.) The name
  // is the show's, so it reaches the terminal escaped.
  std::string reason = failure.reason;
  if (reason.empty() && !failure.file.empty()) {
    reason = DescribeFileProblem(machine_.dos(), failure.file);
  }
  if (!reason.empty()) {
    machine_.err() << "vortelle: "
                   << platform::EscapeUnprintable(failure.file + " (" + show.script_name +
                                                  ", line " + std::to_string(show.line_number) +
                                                  "): " + reason)
                   << '\n';
  }
  return {ShowEnding::LoadFailure, kExitShowFailure, message};
}

Player::Ending Player::FatalExit(const std::string& message, const std::string& detail) {
  std::string report = detail.empty() ? message : message + ": " + detail;
  machine_.SetBiosVideoMode(platform::BiosVideoMode::Text80x25);
  machine_.console().WriteLine(report);
  machine_.console().WriteLine(kFatalPrompt);
  machine_.err() << platform::TextScreenForTerminal(report) << '\n' << kFatalPrompt << '\n';
  FlushKeys(machine_);
  WaitForKeyOnExit();
  return {ShowEnding::FatalError, kExitShowFailure, report};
}

Player::Ending Player::StopExit(const platform::StopRequested& stop) {
  std::string how = !stop.reason.empty()    ? stop.reason
                    : !stop.message.empty() ? stop.message
                                            : "stopped by the host";
  if (stop.kind == platform::StopRequested::Kind::Quit) {
    // A stop from outside (window closed, tick limit) leaves the way Esc does.
    EndShowScreen(machine_);
    if (!stop.message.empty()) machine_.out() << stop.message << '\n';
  } else {
    machine_.err() << (stop.message.empty() ? how : stop.message) << '\n';
  }
  if (stop.kind == platform::StopRequested::Kind::Starved) {
    return {ShowEnding::Starved, kExitStarved, how};
  }
  return {ShowEnding::Stopped, kExitOk, how};
}

void Player::WaitForKeyOnExit() {
  try {
    WaitForAnyKey(machine_);
  } catch (const platform::StopRequested&) {
    // The failure already decided the exit code.
  }
}

}  // namespace vortelle::runner
