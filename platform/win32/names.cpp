// The program's own path, stepping through ANSI text, and the longest path.
#include "platform/platform.hpp"
#include "platform/win32/windows_api.hpp"

namespace platform {

std::uint32_t OwnExecutablePath(char* buffer, std::uint32_t capacity) {
  if (capacity == 0) return 0;
  const DWORD length = GetModuleFileNameA(nullptr, buffer, capacity);
  if (length < capacity) return length;
  // Cut: newer systems answer `capacity`, older ones leave the zero out; end it here.
  buffer[capacity - 1] = 0;
  return capacity - 1;
}

// Every byte below 0x80 is a character of its own in every ANSI code page, and CharNextA
// steps over it by one: user32 is loaded only for a byte that may start a double-byte
// character. Loading it is most of the start of a small run under wine (it sets up the
// display and the fonts), and a run whose names and messages are ASCII never needs it.
const char* NextChar(const char* text) {
  if (static_cast<unsigned char>(*text) < 0x80) return *text == 0 ? text : text + 1;
  using Step = decltype(&CharNextA);
  static const auto step = reinterpret_cast<Step>(
      reinterpret_cast<void*>(GetProcAddress(LoadLibraryA("user32.dll"), "CharNextA")));
  return step(text);
}

std::uint32_t LongestPath() { return MAX_PATH - 1; }

} // namespace platform
