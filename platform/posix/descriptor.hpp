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

// Whether `place` names an entry that its folder holds itself: a leaf with no separator,
// which can lead nowhere else. (A place in the current folder named by a whole path, as
// InCurrentFolder gives, may go through folders.)
inline bool NamesAnEntryOfItsFolder(const Place& place) {
  if (place.leaf == place.path) return true;
  for (const char* at = place.leaf; *at != 0; ++at)
    if (*at == '/' || *at == '\\') return false;
  return true;
}

// The error of the call that just failed, never 0 even if the system left errno unset.
inline ErrorCode LastError() { return errno != 0 ? errno : EIO; }

} // namespace platform::posix
