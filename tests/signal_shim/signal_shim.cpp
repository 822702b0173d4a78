// Loaded into a program under test (LD_PRELOAD), it sends the program a signal at a chosen
// point, so a test of what a signal leaves behind never depends on timing:
//   VORRIN_SHIM_FILE    the file, by the end of its path, that the program makes new
//                       (O_CREAT | O_EXCL), by its path or by its name in a folder open
//                       (openat)
//   VORRIN_SHIM_AT      "create": right after the file is made; "write": at the first write
//                       into it
//   VORRIN_SHIM_SIGNAL  the signal's number
//   VORRIN_SHIM_REPLACE optional: a file moved over the chosen one just before the signal,
//                       as another run would put its finished file in place
//   VORRIN_SHIM_CUT     optional, "PATH:SIZE": that file is cut to SIZE bytes at that point
//                       (with VORRIN_SHIM_SIGNAL 0, nothing else happens)
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace {

int g_chosen = -1; // the descriptor of the chosen file, once made
bool g_sent = false;

const char* Setting(const char* name) {
  const char* value = getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

bool IsChosen(const char* path) {
  const char* wanted = Setting("VORRIN_SHIM_FILE");
  if (wanted == nullptr || path == nullptr) return false;
  const size_t length = strlen(path), tail = strlen(wanted);
  return length >= tail && strcmp(path + length - tail, wanted) == 0;
}

void Send(const char* path) {
  if (g_sent) return;
  g_sent = true;
  if (const char* replacement = Setting("VORRIN_SHIM_REPLACE")) rename(replacement, path);
  if (const char* cut = Setting("VORRIN_SHIM_CUT")) {
    char file[4096];
    snprintf(file, sizeof file, "%s", cut);
    if (char* colon = strrchr(file, ':')) {
      *colon = '\0';
      if (truncate(file, static_cast<off_t>(atoll(colon + 1))) != 0) abort();
    }
  }
  const int signal_number = atoi(Setting("VORRIN_SHIM_SIGNAL") ? Setting("VORRIN_SHIM_SIGNAL") : "2");
  if (signal_number != 0) raise(signal_number);
}

char g_chosen_path[4096];

int Opened(int descriptor, const char* path, int flags) {
  if (descriptor < 0 || (flags & (O_CREAT | O_EXCL)) != (O_CREAT | O_EXCL) || !IsChosen(path) || g_sent) return descriptor;
  snprintf(g_chosen_path, sizeof g_chosen_path, "%s", path);
  const char* at = Setting("VORRIN_SHIM_AT");
  if (at != nullptr && strcmp(at, "write") == 0) {
    g_chosen = descriptor;
    return descriptor;
  }
  Send(g_chosen_path);
  return descriptor;
}

template <class Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// A file opened by its name in a folder open as `folder`: its whole path, the folder's as
// the system tells it, so that it is chosen by the end of its path as one opened by path.
int OpenedIn(int descriptor, int folder, const char* path, int flags) {
  if (descriptor < 0 || folder == AT_FDCWD || path == nullptr || path[0] == '/') return Opened(descriptor, path, flags);
  char link[64];
  char whole[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", folder);
  const ssize_t length = readlink(link, whole, sizeof whole - 1);
  if (length <= 0) return descriptor;
  whole[length] = '\0';
  const size_t used = strlen(whole);
  snprintf(whole + used, sizeof whole - used, "/%s", path);
  return Opened(descriptor, whole, flags);
}

mode_t ModeOf(int flags, va_list arguments) {
  return (flags & O_CREAT) ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

} // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if (flags & O_CREAT) {
    va_list arguments;
    va_start(arguments, flags);
    mode = static_cast<mode_t>(va_arg(arguments, int));
    va_end(arguments);
  }
  static const auto real = Next<int (*)(const char*, int, ...)>("open");
  return Opened(real(path, flags, mode), path, flags);
}

int open64(const char* path, int flags, ...) {
  mode_t mode = 0;
  if (flags & O_CREAT) {
    va_list arguments;
    va_start(arguments, flags);
    mode = static_cast<mode_t>(va_arg(arguments, int));
    va_end(arguments);
  }
  static const auto real = Next<int (*)(const char*, int, ...)>("open64");
  return Opened(real(path, flags, mode), path, flags);
}

int openat(int folder, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeOf(flags, arguments);
  va_end(arguments);
  static const auto real = Next<int (*)(int, const char*, int, ...)>("openat");
  return OpenedIn(real(folder, path, flags, mode), folder, path, flags);
}

int openat64(int folder, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeOf(flags, arguments);
  va_end(arguments);
  static const auto real = Next<int (*)(int, const char*, int, ...)>("openat64");
  return OpenedIn(real(folder, path, flags, mode), folder, path, flags);
}

ssize_t write(int descriptor, const void* data, size_t count) {
  static const auto real = Next<ssize_t (*)(int, const void*, size_t)>("write");
  if (descriptor == g_chosen && !g_sent) Send(g_chosen_path);
  return real(descriptor, data, count);
}

} // extern "C"
