// Stepping through ANSI text, and the longest path.
#include "platform/platform.hpp"
#include "platform/win32/windows_api.hpp"

namespace platform {

// Steps as CharNextA does, by the lead bytes of the ANSI code page, which kernel32 knows:
// the program needs no user32, whose loading is most of the start of a small run under
// wine and which a system may fail to load. Every byte below 0x80 is a character of its
// own in every ANSI code page.
const char* NextChar(const char* text) {
  const auto byte = static_cast<unsigned char>(*text);
  if (byte == 0) return text;
  return byte >= 0x80 && IsDBCSLeadByte(byte) && text[1] != 0 ? text + 2 : text + 1;
}

std::uint32_t LongestPath() { return MAX_PATH - 1; }

} // namespace platform
