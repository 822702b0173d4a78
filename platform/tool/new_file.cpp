#include "platform/tool_support.hpp"
#include "platform/tool/interrupt_hold.hpp"

#include <cerrno>
#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

NewFile::~NewFile() { Discard(); }

unsigned FileCreationMask() {
  // Linux tells it without changing it; elsewhere it is set and put back at once.
  if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
    char line[256];
    unsigned mask = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, status) != nullptr)
      found = std::sscanf(line, "Umask: %o", &mask) == 1;
    std::fclose(status);
    if (found) return mask & 0777;
  }
  const mode_t mask = umask(077);
  umask(mask);
  return static_cast<unsigned>(mask) & 0777;
}

int NewFile::Create(const std::string& path, unsigned mode) {
  Discard();
  PrepareForInterrupts(); // the handlers stand before the first file does
  const InterruptHold held;
  int descriptor;
  do descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode & 07777));
  while (descriptor == -1 && errno == EINTR);
  if (descriptor == -1) return errno;
  descriptor_ = descriptor;
  path_ = path;
  interrupt_token_ = RemoveOnInterrupt(path, descriptor);
  return 0;
}

int NewFile::SetMode(unsigned mode) {
  if (descriptor_ == -1) return EBADF;
  return fchmod(descriptor_, static_cast<mode_t>(mode & 07777)) == 0 ? 0 : errno;
}

int NewFile::CreateIn(const FolderWalk& folder, const std::string& name) {
  Discard();
  if (folder.held_.empty()) return EBADF;
  PrepareForInterrupts();
  // The file's own hold on its folder: it is moved and removed there, whatever the walk
  // holds by then.
  const int own_folder = fcntl(static_cast<int>(folder.held_.back()), F_DUPFD_CLOEXEC, 0);
  if (own_folder == -1) return errno;
  const InterruptHold held;
  int descriptor;
  do descriptor = openat(own_folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  while (descriptor == -1 && errno == EINTR);
  if (descriptor == -1) {
    const int error = errno;
    close(own_folder);
    return error;
  }
  descriptor_ = descriptor;
  folder_ = own_folder;
  path_ = name;
  interrupt_token_ = RemoveOnInterruptIn(own_folder, name.c_str(), descriptor);
  return 0;
}

int NewFile::MoveToName(const std::string& name) {
  if (folder_ == -1) return EBADF;
  const int folder = static_cast<int>(folder_);
  {
    const InterruptHold held;
    if (renameat(folder, path_.c_str(), folder, name.c_str()) != 0) return errno;
    ForgetOnInterrupt(interrupt_token_);
    interrupt_token_ = -1;
    path_.clear();
  }
  close(folder);
  folder_ = -1;
  return 0;
}

int NewFile::Write(const void* data, std::size_t count) {
  const auto* bytes = static_cast<const char*>(data);
  while (count > 0) {
    const ssize_t put = write(descriptor_, bytes, count);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return errno;
    if (put == 0) return EIO; // no progress and no reason given
    bytes += put;
    count -= static_cast<std::size_t>(put);
  }
  return 0;
}

int NewFile::WriteAt(std::uint64_t offset, const void* data, std::size_t count) {
  const auto* bytes = static_cast<const char*>(data);
  while (count > 0) {
    const ssize_t put = pwrite(descriptor_, bytes, count, static_cast<off_t>(offset));
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return errno;
    if (put == 0) return EIO;
    bytes += put;
    count -= static_cast<std::size_t>(put);
    offset += static_cast<std::uint64_t>(put);
  }
  return 0;
}

int NewFile::Close() {
  if (descriptor_ == -1) return 0;
  // Never retried: on Linux the descriptor is gone even when close reports EINTR.
  const int result = close(descriptor_) == -1 ? errno : 0;
  descriptor_ = -1;
  return result;
}

int NewFile::MoveTo(const std::string& target) {
  if (folder_ != -1) return EINVAL; // made in a folder held open: moved by name in it (MoveToName)
  const InterruptHold held;
  if (std::rename(path_.c_str(), target.c_str()) != 0) return errno;
  ForgetOnInterrupt(interrupt_token_);
  interrupt_token_ = -1;
  path_.clear();
  return 0;
}

void NewFile::Keep() {
  {
    const InterruptHold held;
    ForgetOnInterrupt(interrupt_token_);
    interrupt_token_ = -1;
    path_.clear();
  }
  if (folder_ != -1) close(static_cast<int>(folder_));
  folder_ = -1;
}

void NewFile::Discard() {
  // Still open, the file is known by more than its name: what stands at the name now is
  // removed only if it is this file. Another run may have put its own file there since,
  // when this one was made at a target's own name (or someone moved a temporary away).
  // One made by CreateIn is known by its name in its own folder.
  const int folder = folder_ != -1 ? static_cast<int>(folder_) : AT_FDCWD;
  bool ours = true;
  if (descriptor_ != -1 && !path_.empty()) {
    struct stat open_file;
    struct stat named;
    ours = fstat(descriptor_, &open_file) != 0 || fstatat(folder, path_.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
           (open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino);
  }
  Close();
  if (!path_.empty()) {
    const InterruptHold held;
    if (ours) unlinkat(folder, path_.c_str(), 0);
    ForgetOnInterrupt(interrupt_token_);
    interrupt_token_ = -1;
    path_.clear();
  }
  if (folder_ != -1) close(static_cast<int>(folder_));
  folder_ = -1;
}

PathEntry LookAtPath(const std::string& path) {
  struct stat status;
  if (lstat(path.c_str(), &status) != 0) return PathEntry::Nothing;
  if (S_ISREG(status.st_mode)) return PathEntry::Regular;
  if (S_ISDIR(status.st_mode)) return PathEntry::Folder;
  if (S_ISLNK(status.st_mode)) return PathEntry::Link;
  return PathEntry::Special;
}

bool IsReadOnlyFile(const std::string& path) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
  return access(path.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS || errno == EPERM);
}

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

} // namespace platform
