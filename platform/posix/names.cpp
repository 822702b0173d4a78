// The program's own file, stepping through text, and the longest path.
#include "platform/platform.hpp"
#include "platform/posix/native_path.hpp"

namespace platform {

ErrorCode OpenOwnExecutable(Handle& out) {
  // The kernel's own link to the running program's file: no path of any length is looked
  // up, and the file is the one running even when its name has changed since.
  return OpenForReading("/proc/self/exe", out);
}

void MarkAsDownloaded(const char* /*path*/) {}

// Text is UTF-8 or single-byte here. A byte at a time never mistakes part of a character
// for a backslash: UTF-8 never uses 0x5C inside a multi-byte character.
const char* NextChar(const char* text) { return *text == 0 ? text : text + 1; }

std::uint32_t LongestPath() { return posix::kLongestPath; }

} // namespace platform
