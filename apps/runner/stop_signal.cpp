/*
 * Keeps the last SIGTERM or SIGINT in one process-wide flag while a StopSignals object lives, and
 * puts back the saved handlers when it goes.
 */
#include "apps/runner/stop_signal.h"

#include <signal.h>

#include <csignal>

namespace runner {
namespace {

volatile std::sig_atomic_t stopSignal = 0;

void NoteStopSignal(int signal) { stopSignal = signal; }

// One saved slot per signal serves the whole process, so StopSignals objects must not overlap: a
// second would save NoteStopSignal itself as the earlier handler.
struct sigaction previousTerm {}, previousInt {};

}  // namespace

StopSignals::StopSignals() {
  // Cleared before the handlers go in, so a signal arriving right after them is not wiped.
  stopSignal = 0;
  struct sigaction action {};
  action.sa_handler = NoteStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;  // a write under way goes on; the loop stops after it
  sigaction(SIGTERM, &action, &previousTerm);
  sigaction(SIGINT, &action, &previousInt);
}

StopSignals::~StopSignals() {
  sigaction(SIGTERM, &previousTerm, nullptr);
  sigaction(SIGINT, &previousInt, nullptr);
}

int StopSignalled() { return stopSignal; }

const char* StopSignalName(int signal) {
  switch (signal) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    default: return "a signal";
  }
}

}  // namespace runner
