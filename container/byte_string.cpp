#include "container/byte_string.hpp"

#include <cstring>

namespace vorrin {

void ByteString::Append(const char* bytes, std::size_t count) {
  const std::size_t size = size_ + count;
  if (size >= capacity_) {
    // At least double, so that appending byte by byte takes few moves.
    const std::size_t capacity = size < capacity_ * 2 ? capacity_ * 2 : size + 16;
    char* grown = new char[capacity];
    if (size_ != 0) std::memcpy(grown, data_, size_);
    // Copied before the old bytes go: `bytes` may lie among them.
    if (count != 0) std::memcpy(grown + size_, bytes, count);
    delete[] data_;
    data_ = grown;
    capacity_ = capacity;
  } else if (count != 0) {
    std::memmove(data_ + size_, bytes, count);
  }
  data_[size] = '\0';
  size_ = size;
}

void ByteString::Append(char byte) { Append(&byte, 1); }

} // namespace vorrin
