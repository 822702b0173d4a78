// What stands at a path (FindFirstFileA), and making one folder (CreateDirectoryA).
#include "platform/platform.hpp"
#include "platform/win32/windows_api.hpp"

namespace platform {

EntryKind LookUp(const char* path) {
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA(path, &found);
  if (search == INVALID_HANDLE_VALUE) return EntryKind::Missing;
  FindClose(search);
  // A reparse point whose tag marks it as standing for another place (a symbolic link, a
  // junction) is a link; so is one whose tag is not told (wine shows a POSIX link so).
  // Others, such as a cloud file's placeholder, are the entry itself.
  constexpr DWORD kNameSurrogate = 0x20000000;
  if ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
      (found.dwReserved0 == 0 || (found.dwReserved0 & kNameSurrogate) != 0))
    return EntryKind::Link;
  return (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EntryKind::Folder : EntryKind::File;
}

ErrorCode MakeFolder(const char* path) { return CreateDirectoryA(path, nullptr) ? 0 : win32::LastError(); }

} // namespace platform
