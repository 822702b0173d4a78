// Removal of the file being written when a signal asks the process to end.
#pragma once

namespace platform::posix {

// Installs the handlers for SIGINT, SIGTERM and SIGHUP, except where a signal is ignored.
void RemoveKeptFileOnInterrupt();

// Puts back a terminal's echo that a password prompt turned off (echo.cpp); called by the
// signal handler, so it uses only what is safe there.
void GiveBackEcho();

} // namespace platform::posix
