// What stands at a path, and making one folder.
#include <sys/stat.h>

#include "platform/platform.hpp"
#include "platform/posix/descriptor.hpp"
#include "platform/posix/native_path.hpp"

namespace platform {

EntryKind LookUp(const char* path) {
  const posix::NativePath native(path);
  if (native.Error() != 0) return EntryKind::Missing;
  // The entry itself first: one call tells a missing name, the usual case. Only a symbolic
  // link is followed, to tell a folder behind it; a dangling one is still an entry, as a
  // directory search would find it.
  struct stat status;
  if (lstat(native.c_str(), &status) != 0) return EntryKind::Missing;
  if (S_ISLNK(status.st_mode) && stat(native.c_str(), &status) != 0) return EntryKind::File;
  return S_ISDIR(status.st_mode) ? EntryKind::Folder : EntryKind::File;
}

ErrorCode MakeFolder(const char* path) {
  const posix::NativePath native(path);
  if (native.Error() != 0) return native.Error();
  return mkdir(native.c_str(), 0777) == -1 ? posix::LastError() : 0;
}

} // namespace platform
