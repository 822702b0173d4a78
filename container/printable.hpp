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

// What the terminal takes bytes from 0x80 up for:
//   Utf8        UTF-8: malformed sequences and the C1 controls U+0080 to U+009F are escaped;
//   SingleByte  a single-byte character set whose 0x80 to 0x9F are C1 controls: escaped;
//   CodePage    a Windows console's code page, letters and double-byte characters that steer
//               nothing: kept as they are.
enum class HighBytes { Utf8, SingleByte, CodePage };
ByteString Printable(std::string_view text, LineEnds line_ends, HighBytes high_bytes);

} // namespace vorrin
