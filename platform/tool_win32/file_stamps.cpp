// Facts and times of files through the wide calls; Windows keeps the three times the
// archive stores (creation, last access, last write) in its own unit, 100 ns since 1601.
#include "platform/file_time_halves.hpp"
#include "platform/tool_support.hpp"
#include "platform/tool_win32/windows_text.hpp"

#include <cerrno>
#include <fcntl.h>
#include <io.h>

namespace platform {
namespace {

FILETIME FileTimeOf(std::uint64_t ticks) {
  const FileTimeHalves halves = HalvesOfFileTime(ticks);
  FILETIME time;
  time.dwLowDateTime = halves.low;
  time.dwHighDateTime = halves.high;
  return time;
}

// The times, kind and size by the two small queries: the whole-file query also asks for
// the volume's serial number, which costs far more on some systems (wine) and is not used.
int FactsOf(HANDLE handle, FileFacts& out) {
  FILE_BASIC_INFO basic;
  FILE_STANDARD_INFO standard;
  if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) ||
      !GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard))
    return tool_win32::LastErrno();
  const bool folder = standard.Directory != FALSE || (basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  const bool device = (basic.FileAttributes & FILE_ATTRIBUTE_DEVICE) != 0;
  out.kind = device ? FileKind::Other : folder ? FileKind::Folder : FileKind::Regular;
  out.size = folder ? 0 : static_cast<std::uint64_t>(standard.EndOfFile.QuadPart);
  out.stamps.creation = static_cast<std::uint64_t>(basic.CreationTime.QuadPart);
  out.stamps.last_access = static_cast<std::uint64_t>(basic.LastAccessTime.QuadPart);
  out.stamps.last_write = static_cast<std::uint64_t>(basic.LastWriteTime.QuadPart);
  return 0;
}

// Opened only to be looked at (a folder too), links followed.
HANDLE OpenToLook(const char* path, DWORD access) {
  const std::wstring wide = tool_win32::WidePath(path);
  if (wide.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  return CreateFileW(wide.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

HANDLE HandleOfDescriptor(int descriptor) { return reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)); }

} // namespace

int ReadFileFacts(const char* path, FileFacts& out) {
  if (path[0] == '\0') return ENOENT;
  const HANDLE handle = OpenToLook(path, FILE_READ_ATTRIBUTES);
  if (handle == INVALID_HANDLE_VALUE) return tool_win32::LastErrno();
  const int error = FactsOf(handle, out);
  CloseHandle(handle);
  return error;
}

int ReadFileStamps(const char* path, FileStamps& out) {
  FileFacts facts;
  const int error = ReadFileFacts(path, facts);
  if (error == 0) out = facts.stamps;
  return error;
}

InputFile::~InputFile() {
  if (descriptor_ >= 0) _close(descriptor_);
}

int InputFile::Open(const char* path) {
  if (descriptor_ >= 0) _close(descriptor_);
  descriptor_ = -1;
  const std::wstring wide = tool_win32::WidePath(path);
  if (wide.empty()) return ENOENT;
  // Others may read it and even remove it meanwhile, as on Linux.
  const auto open = [&wide](DWORD flags) {
    return CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, flags, nullptr);
  };
  HANDLE handle = open(FILE_FLAG_SEQUENTIAL_SCAN);
  // A folder opens only with backup semantics; opened so, its read fails, as on Linux.
  if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
      handle = open(FILE_FLAG_BACKUP_SEMANTICS);
    else
      SetLastError(ERROR_ACCESS_DENIED);
  }
  if (handle == INVALID_HANDLE_VALUE) return tool_win32::LastErrno();
  descriptor_ = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
  if (descriptor_ < 0) {
    CloseHandle(handle);
    return EMFILE;
  }
  return 0;
}

int InputFile::Read(void* into, std::size_t count, std::size_t& got) {
  got = 0;
  const HANDLE handle = HandleOfDescriptor(descriptor_);
  while (got < count) {
    const std::size_t left = count - got;
    const DWORD asked = left > 0x40000000 ? 0x40000000 : static_cast<DWORD>(left);
    DWORD read = 0;
    if (!ReadFile(handle, static_cast<char*>(into) + got, asked, &read, nullptr)) {
      const DWORD error = GetLastError();
      if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) break;
      BY_HANDLE_FILE_INFORMATION information;
      if (GetFileInformationByHandle(handle, &information) &&
          (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return EISDIR;
      return tool_win32::ErrnoOf(error);
    }
    if (read == 0) break;
    got += read;
  }
  return 0;
}

int InputFile::Facts(FileFacts& out) const { return FactsOf(HandleOfDescriptor(descriptor_), out); }

int WriteFileStamps(const char* path, std::uint64_t last_access, std::uint64_t last_write) {
  const HANDLE handle = OpenToLook(path, FILE_WRITE_ATTRIBUTES);
  if (handle == INVALID_HANDLE_VALUE) return tool_win32::LastErrno();
  const FILETIME access = FileTimeOf(last_access);
  const FILETIME write = FileTimeOf(last_write);
  const BOOL done = SetFileTime(handle, nullptr, last_access != 0 ? &access : nullptr, last_write != 0 ? &write : nullptr);
  const int error = done ? 0 : tool_win32::LastErrno();
  CloseHandle(handle);
  return error;
}

// A 0 leaves that time as it is, as SetFileTime does with a null pointer.
int NewFile::WriteStamps(const FileStamps& stamps) {
  const FILETIME creation = FileTimeOf(stamps.creation);
  const FILETIME access = FileTimeOf(stamps.last_access);
  const FILETIME write = FileTimeOf(stamps.last_write);
  const BOOL done = SetFileTime(HandleOfDescriptor(descriptor_), stamps.creation != 0 ? &creation : nullptr,
                                stamps.last_access != 0 ? &access : nullptr, stamps.last_write != 0 ? &write : nullptr);
  return done ? 0 : tool_win32::LastErrno();
}

} // namespace platform
