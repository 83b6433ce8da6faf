#pragma once

#include <memory>
#include <ostream>

#include "app/command_line.hpp"
#include "app/exit.hpp"
#include "hosts/recorder/frame_sink.hpp"
#include "hosts/recorder/interruption.hpp"
#include "hosts/recorder/progress_line.hpp"
#include "hosts/recorder/recorder.hpp"
#include "platform/machine.hpp"
#include "runner/player.hpp"

namespace vortelle::app {

// A show played into a file (--record): the output and its sink, the frame clock, and the
// progress line. The show runs on the headless host; the recorder watches its clock.
class Recording {
 public:
  // Checks the output, makes its sink (and starts the encoder). `out` and `err` are the
  // terminal's streams: the show's messages, the progress line and the recording's own messages
  // go there. An Exit when the recording cannot be made: 2 for a usage error such as an
  // unwritable path, 1 for a missing encoder, 128 + the signal when interrupted meanwhile.
  static Outcome<std::unique_ptr<Recording>> Start(const AppOptions& options, std::ostream& out,
                                                   std::ostream& err);
  ~Recording();

  // To be told of every move of the clock by the tick-events host the show runs on.
  hosts::ClockWatcher& watcher() { return *recorder_; }

  // Where the show's own messages go: to `err` when the recording takes standard output, and
  // always past the progress line.
  std::ostream& ShowOut();
  std::ostream& ShowErr();

  // The observer for the show's player: it passes every event on to `next` (the log, or none)
  // and stops the show at its next line when Ctrl+C or a termination request came.
  runner::ShowObserver* Observer(runner::ShowObserver* next);

  // Plays the show into the recording and completes the file. Returns the exit code: the show's,
  // or 1 when the recording failed, or 128 + the signal when the recording was interrupted; a
  // show that ends starved (waiting for input that cannot come) keeps its exit code, but like
  // the other two it leaves no file. Why goes to the `err` given to Start.
  int Play(runner::Player& player, platform::Machine& machine);

 private:
  class ProgressStreamBuf;
  class LineWatch;
  explicit Recording(std::ostream& err);
  // Stops the sink: its encoder killed and reaped, what it wrote removed.
  void Abandon();
  // Says so; the exit code for it.
  int Interrupted(int signal);

  std::ostream& terminal_err_;                        // the recording's own messages
  std::unique_ptr<hosts::InterruptSignals> signals_;  // first made, last gone
  std::unique_ptr<hosts::FrameSink> sink_;
  std::unique_ptr<hosts::FrameWork> work_;  // counts the frames' work on their way to sink_
  std::unique_ptr<hosts::Recorder> recorder_;
  std::unique_ptr<hosts::ProgressLine> progress_;
  std::unique_ptr<ProgressStreamBuf> out_buf_, err_buf_;
  std::unique_ptr<std::ostream> show_out_, show_err_;
  std::unique_ptr<LineWatch> line_watch_;
  std::string name_;
  bool to_stdout_ = false;
};

}  // namespace vortelle::app
