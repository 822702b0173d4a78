// Files the tool writes, through the wide calls. The file is opened so that others may
// remove it (FILE_SHARE_DELETE): the clean-up on Ctrl+C can then take it away while it is
// still open, and it goes when the process ends.
#include "platform/tool_support.hpp"
#include "platform/tool/interrupt_hold.hpp"
#include "platform/tool_win32/windows_text.hpp"

#include <cerrno>
#include <fcntl.h>
#include <io.h>

namespace platform {
namespace {

HANDLE HandleOfDescriptor(int descriptor) { return reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)); }

int WriteAll(HANDLE handle, const void* data, std::size_t count, OVERLAPPED* at) {
  const auto* bytes = static_cast<const char*>(data);
  while (count > 0) {
    const DWORD asked = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
    DWORD put = 0;
    if (!WriteFile(handle, bytes, asked, &put, at)) return tool_win32::LastErrno();
    if (put == 0) return EIO;
    bytes += put;
    count -= put;
    if (at != nullptr) {
      const std::uint64_t next = ((static_cast<std::uint64_t>(at->OffsetHigh) << 32) | at->Offset) + put;
      at->Offset = static_cast<DWORD>(next & 0xFFFFFFFF);
      at->OffsetHigh = static_cast<DWORD>(next >> 32);
    }
  }
  return 0;
}

} // namespace

NewFile::~NewFile() { Discard(); }

// Windows keeps no permission bits: a file is the user's by its folder's access rules.
unsigned FileCreationMask() { return 0; }

int NewFile::SetMode(unsigned) { return 0; }

int NewFile::Create(const std::string& path, unsigned) {
  Discard();
  const std::wstring wide = tool_win32::WidePath(path.c_str());
  if (wide.empty()) return EINVAL;
  const InterruptHold held;
  const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // A folder at the name is refused as "exists" too, as O_EXCL does.
    if (error == ERROR_ACCESS_DENIED && (GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES)) return EEXIST;
    return tool_win32::ErrnoOf(error);
  }
  descriptor_ = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  if (descriptor_ < 0) {
    FILE_DISPOSITION_INFO gone{TRUE};
    SetFileInformationByHandle(handle, FileDispositionInfo, &gone, sizeof gone);
    CloseHandle(handle);
    return EMFILE;
  }
  path_ = path;
  interrupt_token_ = RemoveOnInterrupt(path, descriptor_);
  return 0;
}

// The folders on the way are held open, unshared for removal, by the walk: the path leads
// where they stand, so the file is made by it.
int NewFile::CreateIn(const FolderWalk& folder, const std::string& name) {
  if (folder.held_.empty()) return EBADF;
  std::string path = folder.top_path_;
  for (const std::string& part : folder.names_) path += "\\" + part;
  return Create(path + "\\" + name);
}

int NewFile::MoveToName(const std::string& name) {
  const std::size_t end = path_.find_last_of('\\');
  if (end == std::string::npos) return EINVAL;
  return MoveTo(path_.substr(0, end + 1) + name);
}

int NewFile::Write(const void* data, std::size_t count) {
  return WriteAll(HandleOfDescriptor(descriptor_), data, count, nullptr);
}

int NewFile::WriteAt(std::uint64_t offset, const void* data, std::size_t count) {
  // A write at an offset moves the file pointer too: it goes back to where it was.
  const HANDLE handle = HandleOfDescriptor(descriptor_);
  LARGE_INTEGER here{};
  LARGE_INTEGER none{};
  if (!SetFilePointerEx(handle, none, &here, FILE_CURRENT)) return tool_win32::LastErrno();
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFF);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  const int error = WriteAll(handle, data, count, &at);
  if (!SetFilePointerEx(handle, here, nullptr, FILE_BEGIN) && error == 0) return tool_win32::LastErrno();
  return error;
}

int NewFile::Close() {
  if (descriptor_ == -1) return 0;
  const int result = _close(descriptor_) == -1 ? EIO : 0;
  descriptor_ = -1;
  return result;
}

int NewFile::MoveTo(const std::string& target) {
  const std::wstring from = tool_win32::WidePath(path_.c_str());
  const std::wstring to = tool_win32::WidePath(target.c_str());
  if (to.empty()) return EINVAL;
  const InterruptHold held;
  if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    const DWORD error = GetLastError();
    // A folder in the way is told as on Linux.
    const DWORD attributes = GetFileAttributesW(to.c_str());
    if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
      return EISDIR;
    return tool_win32::ErrnoOf(error);
  }
  ForgetOnInterrupt(interrupt_token_);
  interrupt_token_ = -1;
  path_.clear();
  return 0;
}

void NewFile::Keep() {
  const InterruptHold held;
  ForgetOnInterrupt(interrupt_token_);
  interrupt_token_ = -1;
  path_.clear();
}

void NewFile::Discard() {
  const InterruptHold held;
  if (descriptor_ != -1 && !path_.empty()) {
    // Still open: the file itself is removed, whatever stands at its name by now.
    FILE_DISPOSITION_INFO gone{TRUE};
    SetFileInformationByHandle(HandleOfDescriptor(descriptor_), FileDispositionInfo, &gone, sizeof gone);
    Close();
  } else {
    Close();
    if (!path_.empty()) {
      const std::wstring wide = tool_win32::WidePath(path_.c_str());
      if (!wide.empty()) DeleteFileW(wide.c_str());
    }
  }
  ForgetOnInterrupt(interrupt_token_);
  interrupt_token_ = -1;
  path_.clear();
}

PathEntry LookAtPath(const std::string& path) {
  const std::wstring wide = tool_win32::WidePath(path.c_str());
  if (wide.empty()) return PathEntry::Nothing;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return PathEntry::Nothing;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return PathEntry::Link;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return PathEntry::Folder;
  if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return PathEntry::Special;
  return PathEntry::Regular;
}

bool IsReadOnlyFile(const std::string& path) {
  const std::wstring wide = tool_win32::WidePath(path.c_str());
  if (wide.empty()) return false;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
         (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

// Windows has no file-size signal: a write past a limit fails with an error of its own.
void IgnoreFileSizeSignal() {}

} // namespace platform
