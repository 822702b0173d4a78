// Member names are paths relative to the folder the user chose. A name that could lead
// outside it is refused before anything is looked up, asked or written for it.
#pragma once

#include <string_view>

namespace vorrin {

// False for a name that begins with '/', holds ':' anywhere, or has a component (split at
// '\' and '/') made only of dots and blanks with at least two dots ("..", "...", ".. ").
bool IsSafeMemberName(std::string_view name);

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
