#include "hosts/recorder/interruption.hpp"

#include <pthread.h>

#include <csignal>

namespace vortelle::hosts {

namespace {

// A signal handler can reach only these.
volatile std::sig_atomic_t noted_signal = 0;
pthread_t handling_thread;

extern "C" void OnInterrupt(int signal) {
  noted_signal = signal;
  // The thread that makes the recording is the one whose blocking call must be cut short; an
  // encoder's worker thread may have taken the signal instead.
  if (!pthread_equal(pthread_self(), handling_thread)) pthread_kill(handling_thread, signal);
}

}  // namespace

InterruptSignals::InterruptSignals() {
  noted_signal = 0;
  handling_thread = pthread_self();
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  // No SA_RESTART: a write or a wait that blocks returns with EINTR when the signal comes.
  struct sigaction on_interrupt {};
  on_interrupt.sa_handler = OnInterrupt;
  sigemptyset(&on_interrupt.sa_mask);
  ::sigaction(SIGPIPE, &ignore, &old_pipe_);
  ::sigaction(SIGINT, &on_interrupt, &old_int_);
  ::sigaction(SIGTERM, &on_interrupt, &old_term_);
}

InterruptSignals::~InterruptSignals() {
  ::sigaction(SIGPIPE, &old_pipe_, nullptr);
  ::sigaction(SIGINT, &old_int_, nullptr);
  ::sigaction(SIGTERM, &old_term_, nullptr);
}

int InterruptSignal() { return noted_signal; }

void StopIfInterrupted() {
  if (noted_signal != 0) throw RecordingInterrupted(noted_signal);
}

}  // namespace vortelle::hosts
