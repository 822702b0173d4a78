// Ctrl+C, Ctrl+Break and the console's closing come to a handler on a thread of their own.
// It removes the files being written, each only while the file at its name is still the one
// the tool made (the same volume and file index), and ends the tool, with the exit code the system
// gives a program that Ctrl+C ends. A stretch that makes or removes a file (InterruptHold)
// is waited for, and none starts once the handler has begun, so the clean-up never sees a
// file half kept and no file is made after it.
#include "platform/tool_support.hpp"
#include "platform/tool/interrupt_hold.hpp"
#include "platform/tool_win32/windows_text.hpp"

#include <atomic>
#include <io.h>
#include <mutex>

namespace platform {
namespace {

constexpr int kSlots = 4;

struct Slot {
  bool kept = false;
  std::wstring path;
  DWORD volume = 0;
  DWORD index_high = 0;
  DWORD index_low = 0;
};

// Whether the file at `slot.path` is still the one made, a link at the name not followed.
bool StillOwn(const Slot& slot) {
  const HANDLE handle =
      CreateFileW(slot.path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION named{};
  const bool same = GetFileInformationByHandle(handle, &named) && named.dwVolumeSerialNumber == slot.volume &&
                    named.nFileIndexHigh == slot.index_high && named.nFileIndexLow == slot.index_low;
  CloseHandle(handle);
  return same;
}
Slot g_slots[kSlots];
std::mutex g_slots_lock;

std::atomic<int> g_holding{0};
std::atomic<bool> g_ending{false};
std::once_flag g_installed;

BOOL WINAPI OnConsoleControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  g_ending.store(true);
  while (g_holding.load() > 0) Sleep(1);
  {
    const std::lock_guard lock(g_slots_lock);
    for (Slot& slot : g_slots)
      if (slot.kept && StillOwn(slot)) DeleteFileW(slot.path.c_str());
  }
  ExitProcess(STATUS_CONTROL_C_EXIT);
}

} // namespace

InterruptHold::InterruptHold() {
  g_holding.fetch_add(1);
  if (g_ending.load()) {
    // The handler is removing what was kept and ending the process: nothing new starts.
    g_holding.fetch_sub(1);
    for (;;) Sleep(INFINITE);
  }
}

InterruptHold::~InterruptHold() { g_holding.fetch_sub(1); }

void PrepareForInterrupts() {
  std::call_once(g_installed, [] { SetConsoleCtrlHandler(OnConsoleControl, TRUE); });
}

int RemoveOnInterrupt(const std::string& path, int descriptor) {
  PrepareForInterrupts();
  const std::wstring wide = tool_win32::WidePath(path.c_str());
  if (wide.empty()) return -1;
  BY_HANDLE_FILE_INFORMATION made{};
  if (!GetFileInformationByHandle(reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)), &made)) return -1;
  const std::lock_guard lock(g_slots_lock);
  for (int token = 0; token < kSlots; ++token) {
    Slot& slot = g_slots[token];
    if (slot.kept) continue;
    slot.path = wide;
    slot.volume = made.dwVolumeSerialNumber;
    slot.index_high = made.nFileIndexHigh;
    slot.index_low = made.nFileIndexLow;
    slot.kept = true;
    return token;
  }
  return -1;
}

void ForgetOnInterrupt(int token) {
  if (token < 0 || token >= kSlots) return;
  const std::lock_guard lock(g_slots_lock);
  g_slots[token].kept = false;
}

// The handler runs on a thread of its own: no thread needs to leave it to the others.
void LeaveInterruptsToOtherThreads() {}

} // namespace platform
