// What stands at a path, and making one folder.
#include <sys/stat.h>

#include "platform/platform.hpp"
#include "platform/posix/descriptor.hpp"
#include "platform/posix/native_path.hpp"

namespace platform {

EntryKind LookUp(const char* path) {
  const posix::NativePath native(path);
  if (native.Error() != 0) return EntryKind::Missing;
  // The entry itself, never what a link leads to: a dangling link is an entry too, as a
  // directory search would find it.
  struct stat status;
  if (lstat(native.c_str(), &status) != 0) return EntryKind::Missing;
  if (S_ISLNK(status.st_mode)) return EntryKind::Link;
  return S_ISDIR(status.st_mode) ? EntryKind::Folder : EntryKind::File;
}

ErrorCode MakeFolder(const char* path) {
  const posix::NativePath native(path);
  if (native.Error() != 0) return native.Error();
  return mkdir(native.c_str(), 0777) == -1 ? posix::LastError() : 0;
}

} // namespace platform
