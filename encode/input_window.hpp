// A member's bytes as the parsers see them, read a piece at a time: a buffer that holds a
// stretch of the member and slides forward as the parse advances, so that memory stays
// the same whatever the member's size. Positions are the member's own, from 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorrin {

// Where a member's bytes come from.
class ByteSource {
public:
  // Fills `into` with the member's next `count` bytes. A source that cannot deliver them
  // all throws; it never returns fewer.
  virtual void Read(std::uint8_t* into, std::size_t count) = 0;

protected:
  ~ByteSource() = default;
};

class InputWindow {
public:
  // The buffer holds at most this many bytes: room for the history a match reaches back
  // to, the longest stretch the optimal parse looks at, and a long read.
  static constexpr std::size_t kCapacity = std::size_t{1} << 20;

  // A member of `size` bytes from `source`; nothing is read yet.
  InputWindow(ByteSource& source, std::size_t size);

  std::size_t size() const { return size_; }
  // The bytes below this position have been read; those from start() on are held.
  std::size_t end() const { return end_; }
  std::size_t start() const { return start_; }

  // Makes the positions from `keep_from` up to `need_end` available (`need_end` is cut to
  // the member's size; the stretch must fit kCapacity). Positions below `keep_from` may be
  // dropped. Reads as much ahead as the buffer holds.
  void Ensure(std::size_t keep_from, std::size_t need_end) {
    if (need_end > end_ && end_ < size_) Slide(keep_from, need_end);
  }

  // The byte at `position`, and the bytes from there on: only positions held.
  const std::uint8_t* At(std::size_t position) const { return buffer_.data() + (position - start_); }
  std::uint8_t operator[](std::size_t position) const { return buffer_[position - start_]; }

private:
  void Slide(std::size_t keep_from, std::size_t need_end);

  ByteSource& source_;
  std::size_t size_;
  std::size_t start_ = 0; // the position of the buffer's first byte
  std::size_t end_ = 0;   // one past the last byte read
  std::vector<std::uint8_t> buffer_;
};

// A member held in memory as a source.
class SpanSource final : public ByteSource {
public:
  SpanSource(const std::uint8_t* data, std::size_t size) : data_(data), left_(size) {}
  void Read(std::uint8_t* into, std::size_t count) override;

private:
  const std::uint8_t* data_;
  std::size_t left_;
};

} // namespace vorrin
