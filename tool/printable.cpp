#include "tool/printable.hpp"

#include "tool/name_encoding.hpp"

namespace vorrin {

std::string Printable(std::string_view text, LineEnds line_ends) {
  static const bool utf8 = SystemCharset() == "UTF-8";
  return std::string(Printable(text, line_ends, utf8));
}

} // namespace vorrin
