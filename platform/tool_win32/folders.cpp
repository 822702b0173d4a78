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

std::string PlainPath(const std::string& path) {
  // Either separator, as the tool is given paths with both.
  const auto is_separator = [](char c) { return c == '\\' || c == '/'; };
  if (path.size() < 4 || !is_separator(path[0]) || !is_separator(path[1]) || path[2] != '?' || !is_separator(path[3]))
    return path;
  const std::string rest = path.substr(4);
  if (rest.size() >= 4 && (rest[0] == 'U' || rest[0] == 'u') && (rest[1] == 'N' || rest[1] == 'n') &&
      (rest[2] == 'C' || rest[2] == 'c') && is_separator(rest[3]))
    return "\\\\" + rest.substr(4);
  return rest;
}

int CompareFileNames(std::string_view a, std::string_view b) {
  bool ok_a = false;
  bool ok_b = false;
  const std::wstring wide_a = tool_win32::WideOf(a, &ok_a);
  const std::wstring wide_b = tool_win32::WideOf(b, &ok_b);
  if (ok_a && ok_b && wide_a.size() < 0x7FFFFFFF && wide_b.size() < 0x7FFFFFFF) {
    // The comparison the file systems make: each character upper-cased by the system's
    // table, then compared by its number.
    switch (CompareStringOrdinal(wide_a.data(), static_cast<int>(wide_a.size()), wide_b.data(),
                                 static_cast<int>(wide_b.size()), TRUE)) {
    case CSTR_LESS_THAN: return -1;
    case CSTR_EQUAL: return 0;
    case CSTR_GREATER_THAN: return 1;
    default: break;
    }
  }
  return a.compare(b); // no UTF-8: the bytes as they are
}

namespace {

// A folder held open: its contents readable (an open without data access takes no part in
// sharing), its removal and renaming not shared, so that neither can happen while held.
// `own` opens a reparse point itself instead of what it leads to.
HANDLE OpenFolderHeld(const std::wstring& path, bool own) {
  return CreateFileW(path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS | (own ? FILE_FLAG_OPEN_REPARSE_POINT : 0), nullptr);
}

// The full path of what `handle` holds, as the system names it (\\?\ and the drive, or
// \\?\UNC\): nothing on the way is a link to follow later. Empty when not told.
std::string FinalPathOf(HANDLE handle) {
  const DWORD room = GetFinalPathNameByHandleW(handle, nullptr, 0, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (room == 0) return {};
  std::wstring path(room, L'\0');
  const DWORD got = GetFinalPathNameByHandleW(handle, path.data(), room, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (got == 0 || got >= room) return {};
  path.resize(got);
  bool ok = false;
  std::string utf8 = tool_win32::Utf8Of(path, &ok);
  return ok ? utf8 : std::string();
}

} // namespace

FolderWalk::~FolderWalk() { CloseFrom(0); }

void FolderWalk::CloseFrom(std::size_t kept) {
  while (held_.size() > kept) {
    CloseHandle(reinterpret_cast<HANDLE>(held_.back()));
    held_.pop_back();
  }
  names_.resize(held_.empty() ? 0 : held_.size() - 1);
}

int FolderWalk::OpenTop(const std::string& path) {
  CloseFrom(0);
  const std::wstring wide = tool_win32::WidePath(path.c_str());
  if (wide.empty()) return EINVAL;
  const HANDLE handle = OpenFolderHeld(wide, false);
  if (handle == INVALID_HANDLE_VALUE) return tool_win32::LastErrno();
  BY_HANDLE_FILE_INFORMATION facts{};
  if (!GetFileInformationByHandle(handle, &facts) || (facts.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    CloseHandle(handle);
    return ENOTDIR;
  }
  held_.push_back(reinterpret_cast<std::intptr_t>(handle));
  // The folders below are named from the top's own path, a link on the way to it resolved
  // once, now; the path as given where the system cannot tell it.
  top_path_ = FinalPathOf(handle);
  if (top_path_.empty()) top_path_ = path;
  return 0;
}

int FolderWalk::Reach(const std::vector<std::string>& parts, bool make, std::size_t& failed) {
  if (held_.empty()) return EBADF;
  std::size_t same = 0;
  while (same < names_.size() && same < parts.size() && names_[same] == parts[same]) ++same;
  CloseFrom(same + 1);
  std::string path = top_path_;
  for (std::size_t i = 0; i < same; ++i) path += "\\" + names_[i];
  for (std::size_t i = same; i < parts.size(); ++i) {
    failed = i;
    path += "\\" + parts[i];
    const std::wstring wide = tool_win32::WidePath(path.c_str());
    if (wide.empty()) return EINVAL;
    HANDLE handle = OpenFolderHeld(wide, true);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      if ((error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) || !make) return tool_win32::ErrnoOf(error);
      // Made where nothing stands; made by someone else meanwhile is as good, if a folder.
      if (!CreateDirectoryW(wide.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        return tool_win32::LastErrno();
      handle = OpenFolderHeld(wide, true);
      if (handle == INVALID_HANDLE_VALUE) {
        // A file there opens as one, and is told below; anything else is an error.
        return tool_win32::LastErrno();
      }
    }
    // Told by the handle, not the name: what was opened is what is held.
    BY_HANDLE_FILE_INFORMATION facts{};
    const bool told = GetFileInformationByHandle(handle, &facts);
    const int refused = !told ? tool_win32::LastErrno()
                        : (facts.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? ELOOP
                        : (facts.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0      ? ENOTDIR
                                                                                        : 0;
    if (refused != 0) {
      CloseHandle(handle);
      return refused;
    }
    held_.push_back(reinterpret_cast<std::intptr_t>(handle));
    names_.push_back(parts[i]);
  }
  return 0;
}

// Below the folders held, names are looked at by path: none on the way can change.
PathKind FolderWalk::LookAt(const std::string& name) const {
  std::string path = top_path_;
  for (const std::string& part : names_) path += "\\" + part;
  return platform::LookAt((path + "\\" + name).c_str());
}

bool FolderWalk::IsReadOnlyFile(const std::string& name) const {
  std::string path = top_path_;
  for (const std::string& part : names_) path += "\\" + part;
  return platform::IsReadOnlyFile(path + "\\" + name);
}

} // namespace platform
