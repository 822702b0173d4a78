// What stands at a path (GetFileAttributesA), and making one folder (CreateDirectoryA).
#include "platform/platform.hpp"
#include "platform/win32/windows_api.hpp"

namespace platform {

// The attributes of the entry itself, for a link too. A directory search would say the
// same of most entries, but takes '*' and '?' in a name as wildcards that may find another
// entry, and under wine it loses the mark of a link once the folder's listing is cached.
EntryKind LookUp(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return EntryKind::Missing;
  // A reparse point: a symbolic link, a junction or a mount point stands for another
  // place. (A cloud file's placeholder does not show as one.)
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return EntryKind::Link;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EntryKind::Folder : EntryKind::File;
}

ErrorCode MakeFolder(const char* path) { return CreateDirectoryA(path, nullptr) ? 0 : win32::LastError(); }

} // namespace platform
