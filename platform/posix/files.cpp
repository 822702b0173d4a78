// Files as descriptors. Sharing needs no flags on POSIX: other processes may always
// open the same file. Descriptors are close-on-exec so a launched program inherits none.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/platform.hpp"
#include "platform/posix/descriptor.hpp"
#include "platform/posix/interruption.hpp"
#include "platform/posix/native_path.hpp"

namespace platform {
namespace {

ErrorCode OpenDescriptor(const Place& place, int flags, Handle& out) {
  out = kNoHandle;
  if (!posix::NamesAnEntryOfItsFolder(place)) return EINVAL;
  const posix::NativePath leaf(place.leaf);
  if (leaf.Error() != 0) return leaf.Error();
  int descriptor;
  do descriptor = openat(posix::DescriptorOf(place.folder), leaf.c_str(), flags | O_CLOEXEC, 0666);
  while (descriptor == -1 && errno == EINTR);
  if (descriptor == -1) return posix::LastError();
  out = posix::HandleOf(descriptor);
  return 0;
}

} // namespace

ErrorCode OpenForReading(const char* path, Handle& out) {
  if (const ErrorCode error = OpenDescriptor(InCurrentFolder(path), O_RDONLY, out)) return error;
  // Opening a folder as a file is refused, as it is on Windows.
  struct stat status;
  if (fstat(posix::DescriptorOf(out), &status) == 0 && S_ISDIR(status.st_mode)) {
    close(posix::DescriptorOf(out));
    out = kNoHandle;
    return EISDIR;
  }
  return 0;
}

ErrorCode CreateNew(const Place& place, Handle& out) {
  // No signal may come between the file's making and its keeping for removal: it would
  // leave the file behind. O_EXCL alone refuses a link standing at the name.
  const posix::EndingSignalsHeld held;
  const ErrorCode error = OpenDescriptor(place, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, out);
  if (error == 0) posix::RemoveOnInterrupt(posix::DescriptorOf(place.folder), place.leaf, posix::DescriptorOf(out));
  return error;
}


bool IsNameTaken(ErrorCode error) { return error == EEXIST; }

ErrorCode SeekTo(Handle handle, std::int32_t position) {
  return lseek(posix::DescriptorOf(handle), position, SEEK_SET) == -1 ? posix::LastError() : 0;
}

ErrorCode CurrentPosition(Handle handle, std::int64_t& position) {
  const off_t at = lseek(posix::DescriptorOf(handle), 0, SEEK_CUR);
  if (at == -1) return posix::LastError();
  position = at;
  return 0;
}

ErrorCode Read(Handle handle, void* buffer, std::uint32_t count, std::uint32_t& done) {
  ssize_t got;
  do got = read(posix::DescriptorOf(handle), buffer, count);
  while (got == -1 && errno == EINTR);
  if (got == -1) return posix::LastError();
  done = static_cast<std::uint32_t>(got);
  return 0;
}

ErrorCode Write(Handle handle, const void* buffer, std::uint32_t count, std::uint32_t& done) {
  // Like WriteFile, keep going until everything is written or the system refuses.
  done = 0;
  const auto* bytes = static_cast<const unsigned char*>(buffer);
  while (done < count) {
    const ssize_t put = write(posix::DescriptorOf(handle), bytes + done, count - done);
    if (put == -1) {
      if (errno == EINTR) continue;
      return posix::LastError();
    }
    if (put == 0) break; // no progress: the short count tells the caller
    done += static_cast<std::uint32_t>(put);
  }
  return 0;
}

ErrorCode FileLength(Handle handle, std::int64_t& length) {
  struct stat status;
  if (fstat(posix::DescriptorOf(handle), &status) == -1) return posix::LastError();
  length = status.st_size;
  return 0;
}

ErrorCode Close(Handle handle) {
  // Never retried: on Linux the descriptor is gone even when close reports EINTR.
  return close(posix::DescriptorOf(handle)) == -1 ? posix::LastError() : 0;
}

ErrorCode Delete(const Place& place) {
  if (!posix::NamesAnEntryOfItsFolder(place)) return EINVAL;
  const posix::NativePath leaf(place.leaf);
  if (leaf.Error() != 0) return leaf.Error();
  return unlinkat(posix::DescriptorOf(place.folder), leaf.c_str(), 0) == -1 ? posix::LastError() : 0;
}

ErrorCode ReplaceFile(const Place& from, const Place& to) {
  if (!posix::NamesAnEntryOfItsFolder(from) || !posix::NamesAnEntryOfItsFolder(to)) return EINVAL;
  const posix::NativePath from_leaf(from.leaf);
  if (from_leaf.Error() != 0) return from_leaf.Error();
  const posix::NativePath to_leaf(to.leaf);
  if (to_leaf.Error() != 0) return to_leaf.Error();
  const int from_folder = posix::DescriptorOf(from.folder);
  const int to_folder = posix::DescriptorOf(to.folder);
#ifdef RENAME_NOREPLACE
  // Nearly always nothing stands at `to`: then one call moves the file, and only a file
  // in the way is looked at.
  if (renameat2(from_folder, from_leaf.c_str(), to_folder, to_leaf.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EEXIST && errno != EINVAL && errno != ENOSYS) return posix::LastError();
#endif
  // The file replaced hands on what opening it for writing would have kept: one that may
  // not be written stays as it is, and the new file takes its permissions, so a program
  // stays a program. A link standing at `to` is replaced itself, never followed.
  struct stat replaced;
  if (fstatat(to_folder, to_leaf.c_str(), &replaced, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(replaced.st_mode)) {
    if (faccessat(to_folder, to_leaf.c_str(), W_OK, 0) == -1) return posix::LastError();
    if (fchmodat(from_folder, from_leaf.c_str(), replaced.st_mode & 0777, 0) == -1) return posix::LastError();
  }
  return renameat(from_folder, from_leaf.c_str(), to_folder, to_leaf.c_str()) == -1 ? posix::LastError() : 0;
}

} // namespace platform
