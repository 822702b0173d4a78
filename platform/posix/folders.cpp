// What stands at a name, making one folder, and opening one to hold: each in a folder held
// open, never through a link.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/platform.hpp"
#include "platform/posix/descriptor.hpp"
#include "platform/posix/native_path.hpp"

namespace platform {

EntryKind LookUp(const Place& place) {
  if (!posix::NamesAnEntryOfItsFolder(place)) return EntryKind::Missing;
  const posix::NativePath leaf(place.leaf);
  if (leaf.Error() != 0) return EntryKind::Missing;
  // The entry itself, never what a link leads to: a dangling link is an entry too, as a
  // directory search would find it.
  struct stat status;
  if (fstatat(posix::DescriptorOf(place.folder), leaf.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
    return EntryKind::Missing;
  if (S_ISLNK(status.st_mode)) return EntryKind::Link;
  return S_ISDIR(status.st_mode) ? EntryKind::Folder : EntryKind::File;
}

ErrorCode MakeFolder(const Place& place) {
  if (!posix::NamesAnEntryOfItsFolder(place)) return EINVAL;
  const posix::NativePath leaf(place.leaf);
  if (leaf.Error() != 0) return leaf.Error();
  return mkdirat(posix::DescriptorOf(place.folder), leaf.c_str(), 0777) == -1 ? posix::LastError() : 0;
}

EntryKind OpenFolder(const Place& place, Handle& out) {
  out = kNoHandle;
  if (!posix::NamesAnEntryOfItsFolder(place)) return EntryKind::Missing;
  const posix::NativePath leaf(place.leaf);
  if (leaf.Error() != 0) return EntryKind::Missing;
  // O_PATH: a folder the user may pass through but not list is held all the same; with
  // O_NOFOLLOW a link is opened itself, and then told from a folder by its handle.
  int descriptor;
  do descriptor = openat(posix::DescriptorOf(place.folder), leaf.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  while (descriptor == -1 && errno == EINTR);
  if (descriptor == -1) return EntryKind::Missing;
  struct stat status;
  const EntryKind kind = fstat(descriptor, &status) != 0 ? EntryKind::Missing
                         : S_ISDIR(status.st_mode)       ? EntryKind::Folder
                         : S_ISLNK(status.st_mode)       ? EntryKind::Link
                                                         : EntryKind::File;
  if (kind == EntryKind::Folder) out = posix::HandleOf(descriptor);
  else close(descriptor);
  return kind;
}

} // namespace platform
