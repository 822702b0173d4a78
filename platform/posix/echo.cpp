// A terminal's echo, off while a password is typed. The settings it had are kept where the
// signal handler (interruption.cpp) finds them, so that an interrupt at the prompt leaves
// the terminal echoing as before.
#include <termios.h>

#include <csignal>

#include "platform/platform.hpp"
#include "platform/posix/descriptor.hpp"
#include "platform/posix/interruption.hpp"

namespace platform {
namespace {

struct termios echoing;
int hidden_on = -1; // the descriptor whose echo is off, or -1
volatile std::sig_atomic_t hidden = 0;

} // namespace

bool HideTyping(Handle input) {
  const int descriptor = posix::DescriptorOf(input);
  if (tcgetattr(descriptor, &echoing) != 0 || (echoing.c_lflag & ECHO) == 0) return false;
  struct termios quiet = echoing;
  quiet.c_lflag &= ~tcflag_t{ECHO};
  hidden_on = descriptor;
  hidden = 1; // before the change: a signal right after it finds what to put back
  if (tcsetattr(descriptor, TCSANOW, &quiet) == 0) return true;
  hidden = 0;
  return false;
}

void EchoTyping(Handle /*input*/) {
  if (!hidden) return;
  tcsetattr(hidden_on, TCSANOW, &echoing);
  hidden = 0;
}

void posix::GiveBackEcho() {
  if (hidden) tcsetattr(hidden_on, TCSANOW, &echoing); // safe in a signal handler
}

} // namespace platform
