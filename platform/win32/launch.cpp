// The launch after extraction: the shell's default action for the file, named by its full
// path in the current folder, in wide characters, since the folder's own name may be
// outside the ANSI code page.
#include <cstdint>

#include "platform/launch_path.hpp"
#include "platform/platform.hpp"
#include "platform/win32/windows_api.hpp"

#include <shellapi.h>

namespace platform {

std::int32_t ShellOpen(const Place& place, LaunchOrigin) {
  const char* const file = place.path;
  constexpr DWORD kRoom = 32768;
  // From the heap: zeroed data would take room in the program file.
  wchar_t* const path = new wchar_t[kRoom];
  wchar_t* const name = new wchar_t[kRoom];
  const DWORD folder = GetCurrentDirectoryW(kRoom, path);
  if (folder == 0 || folder >= kRoom || MultiByteToWideChar(CP_ACP, 0, file, -1, name, kRoom) == 0) return 0;
  if (JoinLaunchPath(path, kRoom, folder, name, L'\\') == 0) return 0;
  // shell32 is loaded here, the only place that needs it, rather than at every start.
  const HMODULE shell32 = LoadLibraryA("shell32.dll");
  if (shell32 == nullptr) return 0;
  using Execute = decltype(&ShellExecuteW);
  const auto execute = reinterpret_cast<Execute>(reinterpret_cast<void*>(GetProcAddress(shell32, "ShellExecuteW")));
  if (execute == nullptr) return 0;
  const HINSTANCE result = execute(nullptr, nullptr, path, nullptr, nullptr, SW_SHOWNORMAL);
  // Not a real instance: a number, success above 32.
  return static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(result));
}

} // namespace platform
