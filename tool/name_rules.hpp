// Which file names can become member names: the expander in front must be able to make
// them, and must take them for what they are (no separator, drive or parent folder hidden
// inside one component). And which member names the tool may unpack: those the expander
// would unpack too, and none that could lead outside the target folder.
#pragma once

#include <string>
#include <string_view>

#include "tool/name_encoding.hpp"

namespace vorrin {

// Why one component of a path (system bytes) cannot be stored for an expander on this
// system; empty when it can. Every expander takes '\' for a separator and refuses ':';
// a Windows one cannot make names with the characters Windows forbids either.
std::string ComponentProblem(std::string_view component, ExpanderSystem system);

// Why Windows would make another file than this component (in UTF-8) names, or none: a
// device name, whatever its extension, or a name ending in a dot or a blank, which Windows
// drops. Empty when it makes this one.
std::string WindowsNameProblem(std::string_view utf8_component);

// The form in which Windows compares names (UTF-8 in, UTF-8 out): two names with the
// same form name one file there.
std::string WindowsCaseKey(std::string_view utf8_component);

// Why a whole member name as stored (code page bytes, '\' separators) would be refused by
// the expander; empty when it is accepted. The bytes are looked at one by one, as the
// expander's safety test does.
std::string StoredNameProblem(std::string_view name);

// Why a member name converted to the system's character set cannot be unpacked under the
// target folder; empty when it can. Here a separator is always a character of its own, so
// the whole rule applies: no empty component, no separator at the end.
std::string SystemNameProblem(std::string_view name);

// Why the expander in front, on its own system, would not take the launch name as stored
// for a file under the folder it unpacks into; empty when it would (or when there is none).
// The rule for member names, on the name as stored and as read in the archive's code page;
// behind a Windows expander also the names Windows takes for another file (a device, a
// name it trims), in any component.
std::string LaunchNameProblem(std::string_view stored, const NameEncoding& encoding, ExpanderSystem system);

} // namespace vorrin
