#include "encode/input_window.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace vorrin {

InputWindow::InputWindow(ByteSource& source, std::size_t size) : source_(source), size_(size) {}

void InputWindow::Slide(std::size_t keep_from, std::size_t need_end) {
  need_end = std::min(need_end, size_);
  keep_from = std::clamp(keep_from, start_, end_);
  // A member that fits is read whole into a buffer of its own size.
  if (buffer_.empty()) buffer_.resize(std::min(kCapacity, size_));
  if (need_end - keep_from > buffer_.size()) throw std::logic_error("an input stretch beyond the window's capacity");
  if (need_end - start_ > buffer_.size()) {
    std::memmove(buffer_.data(), buffer_.data() + (keep_from - start_), end_ - keep_from);
    start_ = keep_from;
  }
  const std::size_t count = std::min(buffer_.size() - (end_ - start_), size_ - end_);
  source_.Read(buffer_.data() + (end_ - start_), count);
  end_ += count;
}

void SpanSource::Read(std::uint8_t* into, std::size_t count) {
  if (count > left_) throw std::out_of_range("read past the end of the member");
  if (count == 0) return;
  std::memcpy(into, data_, count);
  data_ += count;
  left_ -= count;
}

} // namespace vorrin
