// Opening a file as the shell would: a program or a script is started here, in the current
// folder, and anything else (a document) goes to the desktop's opener (xdg-open), which a
// server may lack. The archive keeps no permission bits, so the file to start gets its
// owner's run bit first; a shell script the system cannot execute by itself (no "#!"
// line) runs under /bin/sh. The start is detached (new session, double fork): nothing
// is waited for and no zombie is left. Only whether the start itself succeeded is known,
// reported through a close-on-exec pipe: the exec that succeeds closes it silently, the
// exec that fails writes its errno into it first.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/platform.hpp"
#include "platform/posix/descriptor.hpp"
#include "platform/posix/native_path.hpp"

namespace platform {
namespace {

// The values the shell answers with: more than 32 is success.
constexpr std::int32_t kStarted = 33;
constexpr std::int32_t kOutOfResources = 0;
constexpr std::int32_t kFileNotFound = 2;
constexpr std::int32_t kPathNotFound = 3;
constexpr std::int32_t kAccessDenied = 5;
constexpr std::int32_t kOutOfMemory = 8;
constexpr std::int32_t kBadFormat = 11;
constexpr std::int32_t kSharingViolation = 26;
constexpr std::int32_t kNoAssociation = 31;

std::int32_t ShellValueOf(int error) {
  switch (error) {
  case ENOENT:
  case ENAMETOOLONG:
  case ELOOP: return kFileNotFound;
  case ENOTDIR: return kPathNotFound;
  case EACCES:
  case EPERM: return kAccessDenied;
  case ENOMEM: return kOutOfMemory;
  case ENOEXEC: return kBadFormat;
  case ETXTBSY: return kSharingViolation;
  default: return kOutOfResources;
  }
}

[[noreturn]] void ReportAndVanish(int report, int error) {
  [[maybe_unused]] const ssize_t ignored = write(report, &error, sizeof error);
  _exit(127);
}

// A launched program talks to the terminal, never into the expander's own redirection:
// a stream that is not a terminal is replaced by /dev/null. Leaving a pipe open in the
// program would also hold up whoever reads the expander's output.
void DetachStandardStreams() {
  const int nowhere = open("/dev/null", O_RDWR);
  if (nowhere == -1) return;
  for (int stream = 0; stream <= 2; ++stream)
    if (isatty(stream) != 1) dup2(nowhere, stream);
  if (nowhere > 2) close(nowhere);
}

// 0 when the program is running, otherwise the errno that stopped its start.
int StartDetached(char* const argv[], bool search_path) {
  int report[2];
  if (pipe2(report, O_CLOEXEC) == -1) return errno;
  const pid_t middle = fork();
  if (middle == -1) {
    const int error = errno;
    close(report[0]);
    close(report[1]);
    return error;
  }
  if (middle == 0) {
    close(report[0]);
    setsid();
    const pid_t child = fork();
    if (child == -1) ReportAndVanish(report[1], errno);
    if (child == 0) {
      signal(SIGPIPE, SIG_DFL); // ignored in the expander; an ignored signal survives exec
      DetachStandardStreams();
      if (search_path) execvp(argv[0], argv);
      else execv(argv[0], argv);
      ReportAndVanish(report[1], errno);
    }
    _exit(0); // the program is now init's child, never the expander's
  }
  close(report[1]);
  int status;
  while (waitpid(middle, &status, 0) == -1 && errno == EINTR) {
  }
  int error = 0;
  ssize_t got;
  do got = read(report[0], &error, sizeof error);
  while (got == -1 && errno == EINTR);
  close(report[0]);
  return got == static_cast<ssize_t>(sizeof error) ? error : 0;
}

enum class LaunchKind { Program, ShellScript, Document };

// A program: an executable file (ELF), a script that names its interpreter ("#!"), or
// else a file its owner may run already, unless its name ends in ".sh": a shell script
// without a "#!" line. Anything else is a document.
LaunchKind KindOf(const char* path, const struct stat& status) {
  char start[4] = {};
  const int descriptor = open(path, O_RDONLY | O_CLOEXEC);
  if (descriptor != -1) {
    [[maybe_unused]] const ssize_t got = read(descriptor, start, sizeof start);
    close(descriptor);
  }
  if (std::memcmp(start, "\x7F" "ELF", 4) == 0 || std::memcmp(start, "#!", 2) == 0) return LaunchKind::Program;
  const std::size_t length = std::strlen(path);
  if (length > 3 && std::strcmp(path + length - 3, ".sh") == 0) return LaunchKind::ShellScript;
  return (status.st_mode & S_IXUSR) != 0 ? LaunchKind::Program : LaunchKind::Document;
}

} // namespace

std::int32_t ShellOpen(const Place& file, LaunchOrigin origin) {
  const posix::NativePath native(file.path);
  if (native.Error() != 0 || native.c_str()[0] == 0) return kFileNotFound;
  const posix::NativePath leaf(file.leaf);
  if (!posix::NamesAnEntryOfItsFolder(file) || leaf.Error() != 0 || leaf.c_str()[0] == 0) return kFileNotFound;
  // The entry itself, in its folder held open: a link is never followed to what it leads to.
  struct stat status;
  if (fstatat(posix::DescriptorOf(file.folder), leaf.c_str(), &status, AT_SYMLINK_NOFOLLOW) == -1)
    return ShellValueOf(errno);
  if (S_ISLNK(status.st_mode)) return kAccessDenied;
  // A file this run did not write is started as it stands, or not at all: never given a
  // run bit, never handed to /bin/sh, never opened as a document.
  const bool written = origin == LaunchOrigin::Written;
  if (!written && (!S_ISREG(status.st_mode) || status.st_uid != geteuid() || (status.st_mode & S_IXUSR) == 0))
    return kAccessDenied;

  char* path = const_cast<char*>(native.c_str());
  // "./" keeps a relative name that starts with '-' from being read as an option, by an
  // interpreter that a "#!" line names (the system hands it the path it ran), by /bin/sh
  // or by the opener: every start names the file so.
  char argument[posix::kLongestPath + 3] = "./";
  std::strcpy(path[0] == '/' ? argument : argument + 2, path);

  const LaunchKind kind = !written                  ? LaunchKind::Program
                          : S_ISREG(status.st_mode) ? KindOf(path, status)
                                                    : LaunchKind::Document;
  if (kind != LaunchKind::Document) {
    if ((status.st_mode & S_IXUSR) == 0 && chmod(path, (status.st_mode & 07777) | S_IXUSR) == -1)
      return ShellValueOf(errno);
    // execv takes a name from the current directory, never from PATH.
    char shell[] = "/bin/sh";
    char* const program[] = {argument, nullptr};
    char* const script[] = {shell, argument, nullptr};
    const int error = StartDetached(kind == LaunchKind::Program ? program : script, false);
    return error == 0 ? kStarted : ShellValueOf(error);
  }
  if (access(path, R_OK) == -1) return ShellValueOf(errno);
  char opener[] = "xdg-open";
  char* const argv[] = {opener, argument, nullptr};
  return StartDetached(argv, true) == 0 ? kStarted : kNoAssociation;
}

} // namespace platform
