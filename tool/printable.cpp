/*
 * Picks once per process whether high bytes are shown as UTF-8 or single-byte text, by
 * SystemCharset.
 */
#include "tool/printable.hpp"

#include "tool/name_encoding.hpp"

namespace vorrin {

std::string Printable(std::string_view text, LineEnds line_ends) {
  static const HighBytes high_bytes = SystemCharset() == "UTF-8" ? HighBytes::Utf8 : HighBytes::SingleByte;
  return std::string(Printable(text, line_ends, high_bytes));
}

} // namespace vorrin
