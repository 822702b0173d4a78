#include "container/byte_string.hpp"

namespace vorrin {

void ByteString::Append(const char* bytes, std::size_t count) {
  const std::size_t size = size_ + count;
  char* data = data_;
  if (size >= capacity_) {
    // Twice what is needed, so that appending byte by byte takes few moves.
    capacity_ = 2 * size + 16;
    data = new char[capacity_];
    for (std::size_t i = 0; i < size_; ++i) data[i] = data_[i];
  }
  // Copied before the old bytes go: `bytes` may lie among them.
  for (std::size_t i = 0; i < count; ++i) data[size_ + i] = bytes[i];
  data[size] = '\0';
  if (data != data_) {
    delete[] data_;
    data_ = data;
  }
  size_ = size;
}

void ByteString::AppendByte(char byte) { Append(&byte, 1); }

} // namespace vorrin
