// The members an archive will hold, in order, with their names as stored: code page bytes,
// '\' separators, a folder's name ending in "\.". Every name is checked here, before
// anything is written.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tool/input_tree.hpp"
#include "tool/name_encoding.hpp"

namespace vorrin {

// A member's contents must stay below 2^31 bytes, and so must the whole file.
inline constexpr std::uintmax_t kFormatLimit = 0x80000000u;

struct PlannedMember {
  InputEntry input;
  std::string name;
};

// Every input whose name or size cannot go in the archive is named, each with what is
// wrong: `refused` hears of all but the last, and the last is raised as a ToolError. For an
// expander on Windows that includes the names Windows would make another file of, or none
// (device names, a dot or blank at the end) and names that differ only in case from
// another in the same folder. Names met twice keep their first entry. When every name is
// refused for Windows only (a Linux expander with `linux_encoding` would take them all),
// `refused` hears of each, and the ToolError says that a Linux file would take them.
std::vector<PlannedMember> PlanMembers(std::vector<InputEntry> entries, const NameEncoding& encoding,
                                       ExpanderSystem system,
                                       const std::function<void(const std::string&)>& refused,
                                       const NameEncoding* linux_encoding = nullptr);

// The stored form of a path that names a member on the command line (either separator).
std::string StoredNameOf(const std::string& given, const NameEncoding& encoding, ExpanderSystem system);

} // namespace vorrin
