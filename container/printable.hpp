// Names and comments come from archives that may have been made to attack whoever looks
// inside. Before any of it reaches a terminal, control characters (which could move the
// cursor, re-colour or retitle the terminal, or hide what follows) and bytes that are not
// text in the terminal's character set become visible \xNN escapes. The expander and the
// archive tool show archive text by this one rule.
#pragma once

#include <string_view>

#include "container/byte_string.hpp"

namespace vorrin {

enum class LineEnds { Escape, Keep }; // Keep: line feeds and tabs stay, as in a comment

// `utf8`: the terminal takes UTF-8, so malformed sequences and the C1 controls U+0080 to
// U+009F are escaped too; otherwise it takes single bytes, and 0x80 to 0x9F are escaped.
ByteString Printable(std::string_view text, LineEnds line_ends, bool utf8);

} // namespace vorrin
