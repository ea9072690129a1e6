#pragma once
// SIGTERM and SIGINT during a headless run end it the way closing the window ends a windowed
// one: the handler only notes the signal, and the run's frame loop, which asks
// StopSignalled() before every frame, stops and quits the app (which saves the stored
// settings). A signal that came before the loop started is seen at its first frame.
namespace runner {

// While it lives, SIGTERM and SIGINT are noted instead of ending the process; the handlers
// that were there before come back when it ends. Starts with no signal noted.
class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;
};

// The number of the stop signal that came, or 0.
int StopSignalled();

// "SIGTERM", "SIGINT", or "a signal".
const char* StopSignalName(int signal);

}  // namespace runner
