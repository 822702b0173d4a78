// The tool's Win32 side keeps text in UTF-8 and hands the system wide characters: these
// are the conversions between the two, strict both ways, a path in the form the wide calls
// take at any length, and the error numbers the tool reports.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>
#include <string_view>

namespace platform::tool_win32 {

// Empty when `text` is not valid UTF-8 (and `ok` false, when asked).
std::wstring WideOf(std::string_view text, bool* ok = nullptr);
// Empty when `text` holds a lone surrogate (and `ok` false, when asked).
std::string Utf8Of(std::wstring_view text, bool* ok = nullptr);

// The wide path for `utf8`: as it is while short; past the limit of the plain calls made
// whole and given the \\?\ prefix (\\?\UNC\ for a network path), which takes it whole.
// Empty for text that is not UTF-8, which no wide call is then given.
std::wstring WidePath(const char* utf8);

// The C library's error number for a Win32 error, so that messages read as the tool's on
// any system (ENOENT, EACCES, EEXIST ...).
int ErrnoOf(DWORD error);
inline int LastErrno() { return ErrnoOf(GetLastError()); }

} // namespace platform::tool_win32
