// Removal of the file being written when a signal asks the process to end.
#pragma once

namespace platform::posix {

// Installs the handlers for SIGINT, SIGTERM and SIGHUP, except where a signal is ignored.
void RemoveKeptFileOnInterrupt();

} // namespace platform::posix
