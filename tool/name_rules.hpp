// Which file names can become member names: the expander on Windows must be able to make
// them, and must take them for what they are (no separator, drive or parent folder hidden
// inside one component). And which member names the tool may unpack: those the expander
// would unpack too, and none that could lead outside the target folder.
#pragma once

#include <string>
#include <string_view>

namespace vorrin {

// Why one component of a path (system bytes) cannot be stored; empty when it can.
std::string ComponentProblem(std::string_view component);

// Why a whole member name as stored (code page bytes, '\' separators) would be refused by
// the expander; empty when it is accepted. The bytes are looked at one by one, as the
// expander's safety test does.
std::string StoredNameProblem(std::string_view name);

// Why a member name converted to the system's character set cannot be unpacked under the
// target folder; empty when it can. Here a separator is always a character of its own, so
// the whole rule applies: no empty component, no separator at the end.
std::string SystemNameProblem(std::string_view name);

} // namespace vorrin
