// Folders through the wide calls, at any length of path.
#include "platform/tool_support.hpp"
#include "platform/tool_win32/windows_text.hpp"

#include <cerrno>

namespace platform {

int ListFolder(const char* path, std::vector<FolderEntry>& out) {
  out.clear();
  std::string pattern = path;
  if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != '/') pattern += '\\';
  pattern += '*';
  const std::wstring wide = tool_win32::WidePath(pattern.c_str());
  if (wide.empty()) return ENOENT;
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileExW(wide.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                                         FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND ? 0 : tool_win32::ErrnoOf(error); // an empty drive root
  }
  int error = 0;
  do {
    const std::wstring_view name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    FolderEntry entry;
    bool ok = false;
    entry.name = tool_win32::Utf8Of(name, &ok);
    if (!ok) {
      error = EILSEQ; // a name that is no Unicode: the tool could not name it
      break;
    }
    entry.link = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    entry.folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    out.push_back(std::move(entry));
  } while (FindNextFileW(search, &found));
  if (error == 0 && GetLastError() != ERROR_NO_MORE_FILES) error = tool_win32::LastErrno();
  FindClose(search);
  return error;
}

PathKind LookAt(const char* path) {
  const std::wstring wide = tool_win32::WidePath(path);
  if (wide.empty()) return PathKind::Missing;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::Missing;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return PathKind::Link;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return PathKind::Folder;
  return (attributes & FILE_ATTRIBUTE_DEVICE) != 0 ? PathKind::Other : PathKind::File;
}

int MakeFolder(const char* path) {
  const std::wstring wide = tool_win32::WidePath(path);
  if (wide.empty()) return EINVAL;
  return CreateDirectoryW(wide.c_str(), nullptr) ? 0 : tool_win32::LastErrno();
}

} // namespace platform
