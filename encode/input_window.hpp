// A member's bytes as a parse sees them. A member is read and parsed a piece at a time:
// each piece is held in memory with the history before it that its matches may reach
// back to. Positions are the member's own, from 0.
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
  // A member is parsed in pieces of this many bytes (the last one shorter).
  static constexpr std::size_t kPieceBytes = std::size_t{1} << 20;

  // The member's bytes from position `first` on, held whole.
  InputWindow(std::vector<std::uint8_t> bytes, std::size_t first)
      : bytes_(std::move(bytes)), start_(first), end_(first + bytes_.size()) {}

  // One past the last position held: no match reaches past it.
  std::size_t size() const { return end_; }
  // The first position held.
  std::size_t start() const { return start_; }

  // The byte at `position`, and the bytes from there on: only positions held.
  const std::uint8_t* At(std::size_t position) const { return bytes_.data() + (position - start_); }
  std::uint8_t operator[](std::size_t position) const { return bytes_[position - start_]; }

private:
  std::vector<std::uint8_t> bytes_;
  std::size_t start_;
  std::size_t end_;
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
