/*
 * Copies a held member's bytes out in order and advances past them, throwing rather than giving
 * fewer than asked.
 */
#include "encode/input_window.hpp"

#include <cstring>
#include <stdexcept>

namespace vorrin {

void SpanSource::Read(std::uint8_t* into, std::size_t count) {
  if (count > left_) throw std::out_of_range("read past the end of the member");
  if (count == 0) return;
  std::memcpy(into, data_, count);
  data_ += count;
  left_ -= count;
}

} // namespace vorrin
