// Member names are paths relative to the folder the user chose. A name that could lead
// outside it is refused before anything is looked up, asked or written for it.
#pragma once

#include <string_view>

namespace vorrin {

// False for a name that begins with '/' or '\' (a root, a drive's root, a network path or a
// device path), holds ':' anywhere, or has a component (split at '\' and '/') made only of
// dots and blanks with at least two dots ("..", "...", ".. "). On Windows also false for a
// component that Windows would take for another file than it names, or for none
// (IsWindowsDeviceName, and a name ending in a dot or a blank, which Windows drops); a
// lone "." stays, as the folder itself.
bool IsSafeMemberName(std::string_view name);

// A component (in UTF-8 or a Windows code page) that Windows takes for a device, whatever
// its extension: CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0 to COM9 and LPT0 to LPT9 (also
// with a superscript one, two or three), in any case, before the first dot and without the
// blanks that end that part.
bool IsWindowsDeviceName(std::string_view component);

// The whole rule for a name that is to become a path under the target folder: what
// IsSafeMemberName refuses, and the forms that name no file there at all. The expander
// tests IsSafeMemberName first and meets the other forms when it makes the folders and
// the file (they fail there); the archive tool refuses every form before it acts.
enum class NameFault {
  None,
  Empty,
  LeadingSeparator,  // begins with '\' or '/'
  LeadsOutside,      // refused by IsSafeMemberName
  EmptyComponent,    // two separators in a row
  TrailingSeparator, // ends with '\' or '/'
};
NameFault FindNameFault(std::string_view name);

} // namespace vorrin
