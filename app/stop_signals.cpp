#include "app/stop_signals.h"

#include <csignal>
#include <initializer_list>

namespace tr {
namespace {

volatile std::sig_atomic_t stopAsked = 0;

void onStopSignal(int signal) { stopAsked = signal; }

}  // namespace

// The browser sends no signals; installing the handlers there is harmless.
void installStopSignals() {
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  // Blocking calls go on (a frame finishes); the default comes back for the second signal.
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

int stopSignal() { return stopAsked; }

const char* stopSignalName(int signal) {
  switch (signal) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
    default: return "a signal";
  }
}

}  // namespace tr
