// Bytes as the archive holds them: a member's name, the comment, the launch name, a typed
// password. Always followed by a zero byte, so the text goes to the system as it is. It
// grows through operator new and delete, and has only what the expander uses: the Windows
// programs have a size to keep to, and every member function costs them room.
#pragma once

#include <cstddef>
#include <string_view>
#include <utility>

#include "platform/code_size.hpp"

namespace vorrin {

class ByteString {
public:
  ByteString() = default;
  ByteString(ByteString&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}
  ByteString(const ByteString&) = delete;
  ByteString& operator=(const ByteString&) = delete;
  ~ByteString() { delete[] data_; }

  // `bytes` may lie in this string itself.
  void Append(const char* bytes, std::size_t count);
  void Append(std::string_view bytes) { Append(bytes.data(), bytes.size()); }
  void Append(char byte) {
    // Names are read a byte at a time; the native build, with no size to keep to, takes
    // the common case here.
    if constexpr (platform::kNoSizeLimit) {
      if (size_ + 1 < capacity_) {
        data_[size_++] = byte;
        data_[size_] = '\0';
        return;
      }
    }
    AppendByte(byte);
  }
  // Keeps the first `size` bytes, or all of them when there are fewer.
  void CutTo(std::size_t size) {
    if (size >= size_) return;
    size_ = size;
    data_[size] = '\0';
  }
  void Clear() { size_ = 0; }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // The bytes, followed by a zero byte.
  const char* c_str() const { return size_ != 0 ? data_ : ""; }
  operator std::string_view() const { return {data_, size_}; }
  friend bool operator==(const ByteString& a, std::string_view b) { return std::string_view(a) == b; }

private:
  void AppendByte(char byte);

  char* data_ = nullptr; // capacity_ bytes; nothing until the first byte is appended
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

} // namespace vorrin
