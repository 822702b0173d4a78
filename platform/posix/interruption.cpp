// An interrupt, a hang-up or a termination request in the middle of a member would leave
// its temporary behind. The handler removes the one file kept here, then lets the signal
// end the process as it would have. It reads only what is in place before `kept` is set,
// and unlink() is safe to call from it. It runs on the thread that sets `kept`: a second
// thread is started with these signals blocked.
#include "platform/posix/interruption.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/platform.hpp"
#include "platform/posix/native_path.hpp"

namespace platform {
namespace {

volatile sig_atomic_t kept = 0;
int kept_folder;
char kept_leaf[posix::kLongestPath + 1];
// The file as made: whatever stands at the path when the signal comes may be another
// run's file by then, and that one stays.
dev_t kept_device;
ino_t kept_inode;

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

sigset_t EndingSignals() {
  sigset_t ending;
  sigemptyset(&ending);
  for (const int signal_number : kEndingSignals) sigaddset(&ending, signal_number);
  return ending;
}

extern "C" void RemoveKeptAndEnd(int signal_number) {
  struct stat named;
  if (kept && fstatat(kept_folder, kept_leaf, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == kept_device &&
      named.st_ino == kept_inode)
    unlinkat(kept_folder, kept_leaf, 0);
  posix::GiveBackEcho();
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

posix::EndingSignalsHeld::EndingSignalsHeld() {
  const sigset_t ending = EndingSignals();
  pthread_sigmask(SIG_BLOCK, &ending, &before_);
}

posix::EndingSignalsHeld::~EndingSignalsHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

void posix::RemoveOnInterrupt(int folder, const char* leaf, int descriptor) {
  kept = 0;
  struct stat made;
  const posix::NativePath native(leaf);
  if (native.Error() != 0 || fstat(descriptor, &made) != 0) return;
  kept_folder = folder;
  std::memcpy(kept_leaf, native.c_str(), std::strlen(native.c_str()) + 1);
  kept_device = made.st_dev;
  kept_inode = made.st_ino;
  kept = 1; // only now may the handler read the path
}

void KeepOnInterrupt() { kept = 0; }

namespace {
struct ThreadStart {
  void (*work)(void*);
  void* argument;
};

extern "C" void* RunThreadStart(void* start) {
  const ThreadStart what = *static_cast<ThreadStart*>(start);
  delete static_cast<ThreadStart*>(start);
  what.work(what.argument);
  return nullptr;
}
} // namespace

// The new thread takes the signal mask of the one that makes it: the ending signals are
// blocked around its creation.
bool StartSecondThread(void (*work)(void*), void* argument) {
  const sigset_t ending = EndingSignals();
  sigset_t before;
  if (pthread_sigmask(SIG_BLOCK, &ending, &before) != 0) return false;
  auto* start = new ThreadStart{work, argument};
  pthread_t thread;
  const bool started = pthread_create(&thread, nullptr, RunThreadStart, start) == 0;
  if (started)
    pthread_detach(thread);
  else
    delete start;
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return started;
}

} // namespace platform
