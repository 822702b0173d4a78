// platform::Handle carries a POSIX file descriptor; kNoHandle is descriptor -1.
#pragma once

#include <fcntl.h>

#include <cerrno>

#include "platform/platform.hpp"

namespace platform::posix {

// kCurrentFolder is AT_FDCWD.
inline int DescriptorOf(Handle handle) {
  if (handle == kCurrentFolder) return AT_FDCWD;
  return handle == kNoHandle ? -1 : static_cast<int>(handle);
}

inline Handle HandleOf(int descriptor) {
  return descriptor < 0 ? kNoHandle : static_cast<Handle>(descriptor);
}

// The error of the call that just failed, never 0 even if the system left errno unset.
inline ErrorCode LastError() { return errno != 0 ? errno : EIO; }

} // namespace platform::posix
