// Archive text shown on the tool's terminal, by the shared rule (container/printable.hpp).
#pragma once

#include <string>
#include <string_view>

#include "container/printable.hpp"

namespace vorrin {

// The rule for the character set names are in here (SystemCharset).
std::string Printable(std::string_view text, LineEnds line_ends = LineEnds::Escape);

} // namespace vorrin
