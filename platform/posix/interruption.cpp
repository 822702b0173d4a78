// An interrupt, a hang-up or a termination request in the middle of a member would leave
// its temporary behind. The handler removes the one file kept here, then lets the signal
// end the process as it would have. It reads only what is in place before `kept` is set,
// and unlink() is safe to call from it.
#include "platform/posix/interruption.hpp"

#include <signal.h>
#include <unistd.h>

#include <cstring>

#include "platform/platform.hpp"
#include "platform/posix/native_path.hpp"

namespace platform {
namespace {

volatile sig_atomic_t kept = 0;
char kept_path[posix::kLongestPath + 1];

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void RemoveKeptAndEnd(int signal_number) {
  if (kept) unlink(kept_path);
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal_number, &fallback, nullptr);
  raise(signal_number);
}

} // namespace

void posix::RemoveKeptFileOnInterrupt() {
  for (const int signal_number : kEndingSignals) {
    struct sigaction current {};
    if (sigaction(signal_number, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
    struct sigaction handler {};
    handler.sa_handler = RemoveKeptAndEnd;
    sigfillset(&handler.sa_mask);
    sigaction(signal_number, &handler, nullptr);
  }
}

void RemoveOnInterrupt(const char* path) {
  kept = 0;
  if (path == nullptr) return;
  const posix::NativePath native(path);
  if (native.Error() != 0) return;
  std::memcpy(kept_path, native.c_str(), std::strlen(native.c_str()) + 1);
  kept = 1; // only now may the handler read the path
}

} // namespace platform
