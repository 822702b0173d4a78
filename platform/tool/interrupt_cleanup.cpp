#include "platform/tool_support.hpp"
#include "platform/tool/interrupt_hold.hpp"

#include <atomic>
#include <csignal>
#include <cstring>

#include <pthread.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Fixed storage: the handler may only read what is already in place, and fstatat() and
// unlinkat() are safe to call from it. Each file is known by its device and inode as well as
// its path (or its name in a folder held open): what stands there when the signal comes may
// be another run's file since, and that one stays.
constexpr int kSlots = 4;
constexpr std::size_t kMaxPath = 4096;

struct Slot {
  volatile std::sig_atomic_t kept = 0;
  int folder = AT_FDCWD; // what `path` is relative to: a folder's descriptor for a name in it
  char path[kMaxPath] = {};
  dev_t device = 0;
  ino_t inode = 0;
};
Slot g_slots[kSlots];

// A closed pipe on standard output (`create -v | head`) ends the tool as an interrupt does.
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
bool g_installed = false;

// Stretches held (InterruptHold) on any thread, and a signal that came during one, put off.
// Lock-free atomics: the handler may read and write them.
std::atomic<int> g_holding{0};
std::atomic<int> g_put_off{0};
static_assert(std::atomic<int>::is_always_lock_free);

void RemoveKeptAndEnd(int signal_number) {
  for (Slot& slot : g_slots) {
    struct stat named;
    if (slot.kept && fstatat(slot.folder, slot.path, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_dev == slot.device && named.st_ino == slot.inode)
      unlinkat(slot.folder, slot.path, 0);
  }
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal_number, &fallback, nullptr);
  raise(signal_number);
}

// Whoever takes the put-off signal from g_put_off acts on it: the handler when no stretch is
// held, or the last holder at its end. A holder on another thread may end its stretch while
// the handler runs; the handler looks at the count after leaving the signal, so one of the
// two always finds it.
extern "C" void OnInterrupt(int signal_number) {
  g_put_off.store(signal_number);
  if (g_holding.load() > 0) return;
  if (const int put_off = g_put_off.exchange(0)) RemoveKeptAndEnd(put_off);
}

void InstallOnce() {
  if (g_installed) return;
  g_installed = true;
  for (const int signal_number : kSignals) {
    struct sigaction current {};
    if (sigaction(signal_number, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
    struct sigaction handler {};
    handler.sa_handler = OnInterrupt;
    sigfillset(&handler.sa_mask); // one clean-up at a time
    sigaction(signal_number, &handler, nullptr);
  }
}

} // namespace

InterruptHold::InterruptHold() { g_holding.fetch_add(1); }

InterruptHold::~InterruptHold() {
  if (g_holding.fetch_sub(1) != 1) return;
  if (const int signal_number = g_put_off.exchange(0)) {
    // As the handler would: the clean-up with every signal held off, after which the
    // signal, raised again with its default action, waits; letting it through ends the
    // process.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &previous);
    RemoveKeptAndEnd(signal_number);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
  }
}

void PrepareForInterrupts() { InstallOnce(); }

int RemoveOnInterrupt(const std::string& path, int descriptor) {
  if (path.find('\0') != std::string::npos) return -1;
  return RemoveOnInterruptIn(AT_FDCWD, path.c_str(), descriptor);
}

int RemoveOnInterruptIn(int folder_descriptor, const char* name, int descriptor) {
  InstallOnce();
  struct stat made;
  const std::size_t length = std::strlen(name);
  if (length == 0 || length >= kMaxPath || fstat(descriptor, &made) != 0) return -1;
  for (int token = 0; token < kSlots; ++token) {
    Slot& slot = g_slots[token];
    if (slot.kept) continue;
    slot.folder = folder_descriptor;
    std::memcpy(slot.path, name, length + 1);
    slot.device = made.st_dev;
    slot.inode = made.st_ino;
    slot.kept = 1; // only now may the handler read the path
    return token;
  }
  return -1;
}

void ForgetOnInterrupt(int token) {
  if (token >= 0 && token < kSlots) g_slots[token].kept = 0;
}

void LeaveInterruptsToOtherThreads() {
  sigset_t signals;
  sigemptyset(&signals);
  for (const int signal_number : kSignals) sigaddset(&signals, signal_number);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

} // namespace platform
