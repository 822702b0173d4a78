/*
 * Converts text between UTF-8 and the system's wide characters, each conversion called twice: once
 * with no buffer to learn the length, then again to fill a string of exactly that size. WidePath
 * builds on WideOf, leaving short paths as they are and asking GetFullPathNameW for the whole path
 * of a long one before putting the prefix on. ErrnoOf folds the Win32 codes the file calls give
 * into C errno values, with EIO for any code not listed.
 */
#include "platform/tool_win32/windows_text.hpp"

#include <cerrno>

namespace platform::tool_win32 {

std::wstring WideOf(std::string_view text, bool* ok) {
  if (ok != nullptr) *ok = true;
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  // With no output buffer the call returns the length in UTF-16 units, and with
  // MB_ERR_INVALID_CHARS it returns 0 for malformed input instead of substituting a character.
  const int count = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
  if (count <= 0) {
    if (ok != nullptr) *ok = false;
    return {};
  }
  std::wstring wide(static_cast<std::size_t>(count), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, wide.data(), count);
  return wide;
}

std::string Utf8Of(std::wstring_view text, bool* ok) {
  if (ok != nullptr) *ok = true;
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  const int count = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (count <= 0) {
    if (ok != nullptr) *ok = false;
    return {};
  }
  std::string utf8(static_cast<std::size_t>(count), '\0');
  WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), length, utf8.data(), count, nullptr, nullptr);
  return utf8;
}

std::wstring WidePath(const char* utf8) {
  // Text that is not UTF-8 comes back empty, and an empty string is shorter than the limit, so it
  // is returned as it is.
  std::wstring wide = WideOf(utf8);
  // A folder's own limit is 12 below the files' (room for an 8.3 name inside it).
  constexpr std::size_t kPlainLimit = MAX_PATH - 12;
  // MAX_PATH is 260, so the limit is 248: a 247-character path passes unchanged, while a
  // 248-character one is made whole and prefixed.
  if (wide.size() < kPlainLimit || wide.rfind(L"\\\\?\\", 0) == 0) return wide;
  const DWORD room = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (room == 0) return wide;
  std::wstring whole(room, L'\0');
  const DWORD got = GetFullPathNameW(wide.c_str(), room, whole.data(), nullptr);
  // A result that does not fit the length measured first leaves the path as given.
  if (got == 0 || got >= room) return wide;
  whole.resize(got);
  if (whole.rfind(L"\\\\.\\", 0) == 0) return wide; // a device path stays as given
  // For example, \\server\share\x becomes \\?\UNC\server\share\x, with the two leading separators
  // replaced.
  if (whole.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + whole.substr(2);
  return L"\\\\?\\" + whole;
}

int ErrnoOf(DWORD error) {
  switch (error) {
  case ERROR_FILE_NOT_FOUND:
  case ERROR_PATH_NOT_FOUND:
  case ERROR_INVALID_DRIVE:
  case ERROR_BAD_NETPATH:
  case ERROR_BAD_NET_NAME:
  case ERROR_NO_UNICODE_TRANSLATION: return ENOENT;
  case ERROR_FILE_EXISTS:
  case ERROR_ALREADY_EXISTS: return EEXIST;
  case ERROR_ACCESS_DENIED:
  case ERROR_SHARING_VIOLATION:
  case ERROR_LOCK_VIOLATION:
  case ERROR_WRITE_PROTECT: return EACCES;
  case ERROR_DIRECTORY: return ENOTDIR;
  case ERROR_DISK_FULL:
  case ERROR_HANDLE_DISK_FULL: return ENOSPC;
  case ERROR_FILE_TOO_LARGE: return EFBIG;
  case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
  case ERROR_INVALID_NAME:
  case ERROR_BAD_PATHNAME:
  case ERROR_INVALID_PARAMETER: return EINVAL;
  case ERROR_NOT_ENOUGH_MEMORY:
  case ERROR_OUTOFMEMORY: return ENOMEM;
  case ERROR_DIR_NOT_EMPTY: return ENOTEMPTY;
  case ERROR_NOT_SAME_DEVICE: return EXDEV;
  default: return EIO;
  }
}

} // namespace platform::tool_win32
