#include "archive/show_capture.hpp"

#include <algorithm>
#include <exception>

#include "hosts/frame.hpp"
#include "platform/text.hpp"
#include "runner/script_commands.hpp"

namespace vortelle::archive {
namespace {

// A show that reveals more pictures than this has its first ones on the sheet.
constexpr size_t kMostReveals = 120;

}  // namespace

std::vector<uint8_t> FrontPageColours(const platform::VideoAdapter& video) {
  std::vector<uint32_t> argb(static_cast<size_t>(hosts::kFrameWidth) * hosts::kFrameHeight);
  hosts::RenderPage(video, platform::kFrontPage, argb.data(), hosts::kFrameWidth);
  const auto& palette = hosts::PaletteArgb();
  std::vector<uint8_t> colours(argb.size());
  // Pixels come in runs of one colour, so the last one found is looked at first.
  uint32_t last_argb = palette[0];
  uint8_t last_colour = 0;
  for (size_t i = 0; i < argb.size(); ++i) {
    if (argb[i] != last_argb) {
      last_argb = argb[i];
      last_colour = static_cast<uint8_t>(std::find(palette.begin(), palette.end(), last_argb) -
                                         palette.begin());
    }
    colours[i] = last_colour;
  }
  return colours;
}

void ShowCapture::ScriptOpened(const runner::Show& show) {
  if (next_) next_->ScriptOpened(show);
}

void ShowCapture::LineStarted(const runner::Show& show) {
  // The clock as the log reads it, so that the two agree.
  line_tick_ = show.machine().clock().Ticks();
  last_line = show.line_number;
  last_raw_line = show.raw_line;
  if (next_) next_->LineStarted(show);
}

void ShowCapture::LineFinished(const runner::Show& show) {
  if (next_) next_->LineFinished(show);
  const std::optional<runner::CommandKind> kind = runner::MatchCommand(show.line);
  if (!kind) return;
  runner::ScriptCommand command;
  try {
    // The line has run, so its columns read as they did for the interpreter.
    command = runner::ReadCommand(*kind, show.line);
  } catch (const std::exception&) {
    return;
  }
  TimedLine timed{line_tick_, show.line_number, std::string(runner::Keyword(*kind)), ""};
  switch (*kind) {
    case runner::CommandKind::Print:
    case runner::CommandKind::Fprnt:
      timed.text = platform::EscapeUnprintable(command.text);
      texts.push_back(std::move(timed));
      break;
    case runner::CommandKind::Fade:
    case runner::CommandKind::Clr:
      timed.text = platform::EscapeUnprintable(show.raw_line);
      if (*kind == runner::CommandKind::Fade && reveals.size() < kMostReveals) {
        Reveal reveal{timed, FrontPageColours(show.machine().video())};
        reveal.when.tick = show.machine().clock().Ticks();
        reveals.push_back(std::move(reveal));
      }
      chapters.push_back(std::move(timed));
      break;
    case runner::CommandKind::Load: {
      std::string name(command.text);
      if (std::find(loaded.begin(), loaded.end(), name) == loaded.end()) loaded.push_back(name);
      break;
    }
    default:
      break;
  }
}

void ShowCapture::ShowFinished(uint32_t tick, int exit_code, std::string_view how) {
  finished = exit_code;
  finished_tick = tick;
  if (next_) next_->ShowFinished(tick, exit_code, how);
}

}  // namespace vortelle::archive
