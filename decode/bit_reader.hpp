// Bits of a member's compressed data, least significant bit of each byte first.
//
// A byte counts as taken from the block stream when its first bit is needed: the byte
// after a member's last data byte belongs to the next member record, and the next block
// must not be read (and perhaps found damaged, or missing) before the decoding reaches it.
// Within the current block, which has passed its check already, looking ahead shows
// nothing, so the reader keeps up to 64 bits at hand, loaded straight from the block in
// memory, and tells the stream which bytes it took only when that can matter: before it
// asks for the next block's first byte (every byte at hand is then taken), and on Sync.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "container/block_stream.hpp"

namespace vorrin {

class MemberDecoder;

class BitReader {
public:
  explicit BitReader(BlockStream& stream) : stream_(stream) {}

  // Nothing at hand: the next bit starts a fresh byte. The stream must be in step (Sync).
  void Reset() {
    bits_ = 0;
    count_ = 0;
    next_ = end_ = handed_ = nullptr;
  }

  std::uint32_t ReadBit() {
    if (count_ == 0) LoadByte();
    const auto bit = static_cast<std::uint32_t>(bits_ & 1u);
    Drop(1);
    return bit;
  }

  // n bits (n <= 32); the first bit read is worth 1, the next 2, and so on.
  std::uint32_t ReadBits(int n) {
    while (count_ < n) LoadByte();
    const auto value = static_cast<std::uint32_t>(bits_ & ((std::uint64_t{1} << n) - 1));
    Drop(n);
    return value;
  }

  // Hands out to the stream every byte whose first bit has been taken, so that its position
  // and EndOfArchive are those of a reader that takes each byte when its first bit is needed.
  void Sync() {
    const std::int32_t untaken = count_ / 8;
    stream_.HandOut(static_cast<std::int32_t>(next_ - handed_) - untaken);
    handed_ = next_ - untaken;
  }
  // The end of a member: Sync, then drop the rest of the current byte.
  void Finish() {
    Sync();
    Reset();
  }

  // The bits at hand, the next one lowest, and how many there are. Above them may stand
  // further bits of the block (or zeros): a prefix code looked up with more bits than are
  // at hand is decided only when its word is no longer than Count().
  std::uint64_t Peek() const { return bits_; }
  int Count() const { return count_; }
  void Drop(int n) {
    bits_ >>= n;
    count_ -= n;
  }
  // One more byte at hand: the next one of the block in memory, else (every byte at hand
  // being taken then) the first of the next block, read through the stream.
  void LoadByte();

private:
  friend class MemberDecoder;

  // Brings the bits at hand to at least 56 when 8 bytes of the block are left, else to as
  // many as the block still gives. At most 63 may be at hand: a refill leaves at most 64,
  // and each symbol takes a bit before the next refill.
  void Refill() {
    if (end_ - next_ >= 8) {
      std::uint64_t word;
      std::memcpy(&word, next_, sizeof word);
      bits_ |= LittleEndian(word) << count_;
      next_ += (63 - count_) >> 3;
      count_ |= 56;
      return;
    }
    while (count_ <= 56 && next_ < end_) {
      bits_ |= std::uint64_t{*next_++} << count_;
      count_ += 8;
    }
  }

  static std::uint64_t LittleEndian(std::uint64_t word) {
    if constexpr (std::endian::native == std::endian::big) return __builtin_bswap64(word);
    return word;
  }

  BlockStream& stream_;
  // Bits at hand, the next one lowest. Above count_ stand zeros or the bits of the bytes
  // from next_ on, as the last refill left them; a refill puts the same bits there again.
  std::uint64_t bits_ = 0;
  int count_ = 0;
  const std::uint8_t* next_ = nullptr;   // the next byte of the block to bring to hand
  const std::uint8_t* end_ = nullptr;    // the end of the block's data
  const std::uint8_t* handed_ = nullptr; // the stream's next byte; those up to next_ are at hand
};

} // namespace vorrin
