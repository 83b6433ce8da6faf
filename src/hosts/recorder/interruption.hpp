#pragma once

#include <signal.h>

#include "hosts/recorder/frame_sink.hpp"

namespace vortelle::hosts {

// Ctrl+C (SIGINT) and termination requests (SIGTERM) while a recording is made. They no longer
// end the program on the spot: the signal is noted, and the recording stops at the next place
// that looks (every move of the emulated clock, every line of the script, a write to the output
// or the encoder that blocks, the wait for the encoder), so that the encoder is stopped and
// reaped and no temporary file is left. A blocking write or wait is cut short by the signal
// itself; it is forwarded to the thread that installed the handlers, wherever it lands. A
// broken pipe is an error to report rather than a silent death, so SIGPIPE is ignored meanwhile.
// One at a time; the old dispositions come back when it is destroyed.
class InterruptSignals {
 public:
  InterruptSignals();
  ~InterruptSignals();
  InterruptSignals(const InterruptSignals&) = delete;
  InterruptSignals& operator=(const InterruptSignals&) = delete;

 private:
  struct sigaction old_pipe_ {};
  struct sigaction old_int_ {};
  struct sigaction old_term_ {};
};

// The signal noted since the handlers were installed; 0 for none.
int InterruptSignal();

// Thrown where a noted signal stops the recording. A kind of RecordingFailed, so that every
// place that keeps a failure from unwinding through C code (the GIF library's output callback)
// keeps this one too; what such a place throws afterwards is told from a failure by
// InterruptSignal().
class RecordingInterrupted : public RecordingFailed {
 public:
  explicit RecordingInterrupted(int signal)
      : RecordingFailed("recording interrupted"), signal_(signal) {}
  int signal() const { return signal_; }

 private:
  int signal_;
};

// Throws RecordingInterrupted when a signal has been noted.
void StopIfInterrupted();

}  // namespace vortelle::hosts
