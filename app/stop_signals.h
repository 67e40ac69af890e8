#pragma once
// SIGTERM, SIGINT and SIGHUP ask the program to stop instead of killing it: the runners end at
// the next frame, the last save is written, and the process exits with 128 + the signal's
// number, as a shell expects of a process ended by it. A second such signal kills at once (the
// settings file stays whole either way: it is only ever replaced by a rename).

namespace tr {

void installStopSignals();
// The signal that asked to stop, or 0.
int stopSignal();
// "SIGTERM" for 15, and so on, for the messages.
const char* stopSignalName(int signal);

}  // namespace tr
