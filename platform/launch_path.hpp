// The full path that the launch hands to the shell: the archive's launch name in the
// current folder, so that the shell never looks for the name along a search path or
// among the programs it knows by name. Works on the system's own characters (wide ones on
// Windows), with no call to the system.
#pragma once

#include <cstddef>

namespace platform {

// Writes `folder` (`folder_length` characters), one `separator` unless the folder ends with
// one already (a drive's root), and `name` (zero-terminated) into `out`, zero-terminated.
// The length written, or 0 when it does not fit in `capacity` characters or either part is
// empty: nothing is then to be launched.
template <class Char>
std::size_t JoinLaunchPath(Char* out, std::size_t capacity, std::size_t folder_length, const Char* name,
                           Char separator) {
  if (folder_length == 0 || name[0] == 0 || folder_length >= capacity) return 0;
  std::size_t length = folder_length; // the folder is in `out` already
  if (out[length - 1] != separator) out[length++] = separator;
  for (const Char* c = name; *c != 0; ++c) {
    if (length + 1 >= capacity) return 0;
    out[length++] = *c;
  }
  out[length] = 0;
  return length;
}

} // namespace platform
