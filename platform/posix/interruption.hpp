// Removal of the file being written when a signal asks the process to end.
#pragma once

#include <signal.h>

namespace platform::posix {

// Installs the handlers for SIGINT, SIGTERM and SIGHUP, except where a signal is ignored.
void RemoveKeptFileOnInterrupt();

// The file `leaf` (as the caller gave it) in the open folder `folder`, open as `descriptor`,
// is the one removed on a signal. The folder stays open until the file is kept. Called
// with the signals held.
void RemoveOnInterrupt(int folder, const char* leaf, int descriptor);

// Holds SIGINT, SIGTERM and SIGHUP off on this thread while it lives; one that came
// meanwhile is taken up at its end.
class EndingSignalsHeld {
public:
  EndingSignalsHeld();
  ~EndingSignalsHeld();
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

private:
  sigset_t before_;
};

// Puts back a terminal's echo that a password prompt turned off (echo.cpp); called by the
// signal handler, so it uses only what is safe there.
void GiveBackEcho();

} // namespace platform::posix
