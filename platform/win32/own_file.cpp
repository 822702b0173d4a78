// The program's own executable, opened by the path the system gives in full, in wide
// characters; and the download mark that the file carries, handed on to what it writes.
#include "platform/platform.hpp"
#include "platform/win32/windows_api.hpp"

namespace platform {
namespace {

// The longest path the wide calls take, with room for the long-path prefix and the mark's
// stream name. Taken from the heap: zeroed data would take room in the program file.
constexpr DWORD kWidePathRoom = 32768;
wchar_t* own_path;

// The download mark's stream, read once at start: the Zone.Identifier of a file that came
// from the Internet is a few lines of text. A larger one is not passed on.
constexpr DWORD kMarkRoom = 1024;
char* mark;
DWORD mark_size = 0;

constexpr wchar_t kMarkStream[] = L":Zone.Identifier";

// `path` in the form that lifts the 260-character limit: \\?\C:\... or \\?\UNC\host\...;
// a path given in that form already, or one that is neither, stays as it is.
void TakeLongForm(const wchar_t* path, DWORD length) {
  wchar_t* out = own_path;
  const bool unc = path[0] == L'\\' && path[1] == L'\\';
  const bool drive = path[1] == L':' && path[2] == L'\\';
  if (unc && path[2] != L'?' && path[2] != L'.') {
    for (const wchar_t c : L"\\\\?\\UNC") if (c) *out++ = c;
    ++path; // keeps one backslash of the two
    --length;
  } else if (drive) {
    for (const wchar_t c : L"\\\\?\\") if (c) *out++ = c;
  }
  for (DWORD i = 0; i < length; ++i) *out++ = path[i];
  *out = 0;
}

// The mark stream of the file at own_path, if it has one.
void ReadDownloadMark() {
  wchar_t* end = own_path;
  while (*end) ++end;
  wchar_t* const stream = end;
  for (const wchar_t c : kMarkStream) *end++ = c;
  const HANDLE file = CreateFileW(own_path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  *stream = 0;
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD got = 0;
  mark = new char[kMarkRoom];
  if (ReadFile(file, mark, kMarkRoom, &got, nullptr) && got < kMarkRoom) mark_size = got;
  CloseHandle(file);
}

} // namespace

ErrorCode OpenOwnExecutable(Handle& out) {
  out = kNoHandle;
  wchar_t* const given = new wchar_t[kWidePathRoom];
  own_path = new wchar_t[kWidePathRoom + 32];
  // A path that fills the buffer may be cut: newer systems then answer its size, older
  // ones leave the zero out. Either way nothing is opened.
  const DWORD length = GetModuleFileNameW(nullptr, given, kWidePathRoom);
  if (length == 0 || length >= kWidePathRoom - 1) return length == 0 ? win32::LastError() : ERROR_FILENAME_EXCED_RANGE;
  TakeLongForm(given, length);
  delete[] given;
  const HANDLE file = CreateFileW(own_path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return win32::LastError();
  out = win32::HandleOf(file);
  ReadDownloadMark();
  return 0;
}

void MarkAsDownloaded(const char* path) {
  if (mark_size == 0) return;
  // The file's own name with the stream's: ANSI, as the file was made.
  char name[MAX_PATH + sizeof ":Zone.Identifier"];
  DWORD length = 0;
  while (path[length] != 0) {
    name[length] = path[length];
    ++length;
  }
  for (const wchar_t c : kMarkStream) name[length++] = static_cast<char>(c);
  const HANDLE file = CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return; // a volume without streams keeps no mark
  DWORD put = 0;
  WriteFile(file, mark, mark_size, &put, nullptr);
  CloseHandle(file);
}

} // namespace platform
