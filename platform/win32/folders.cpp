// What stands at a path (GetFileAttributesA), making one folder (CreateDirectoryA), and
// opening one to hold.
#include "platform/platform.hpp"
#include "platform/win32/windows_api.hpp"

namespace platform {

// The attributes of the entry itself, for a link too. A directory search would say the
// same of most entries, but takes '*' and '?' in a name as wildcards that may find another
// entry, and under wine it loses the mark of a link once the folder's listing is cached.
EntryKind LookUp(const Place& place) {
  const DWORD attributes = GetFileAttributesA(place.path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return EntryKind::Missing;
  // A reparse point: a symbolic link, a junction or a mount point stands for another
  // place. (A cloud file's placeholder does not show as one.)
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return EntryKind::Link;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EntryKind::Folder : EntryKind::File;
}

ErrorCode MakeFolder(const Place& place) { return CreateDirectoryA(place.path, nullptr) ? 0 : win32::LastError(); }

// The folder itself (a reparse point is opened, not followed), with read access so that
// its sharing counts: without FILE_SHARE_DELETE no one may rename or remove it, or put a
// junction in its place, while it is held. So once it is open, its path names what was
// opened, and the attributes looked up by that path are its own (the same as by its
// handle, for one call less).
EntryKind OpenFolder(const Place& place, Handle& out) {
  out = kNoHandle;
  const HANDLE folder = CreateFileA(place.path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return EntryKind::Missing;
  const EntryKind kind = LookUp(place);
  if (kind == EntryKind::Folder) out = win32::HandleOf(folder);
  else CloseHandle(folder);
  return kind;
}

} // namespace platform
