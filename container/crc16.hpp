// The format's only checksum: a 16-bit register dividing the bit stream by x^16+x^15+x^2+1
// without augmentation. A message followed by two zero bytes leaves its CRC-16/UMTS; a
// message followed by that CRC, high byte first, leaves 0.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vorrin {

namespace crc16_detail {
// kSlices tables: Tables()[k][b] is the remainder of b * x^(16 + 8k) by the generator, so
// [0] reduces the byte that leaves the register, and together they take kSlices bytes a
// step. Computed on first use rather than stored, to keep the program file small.
inline constexpr int kSlices = 8;
using Table = std::uint16_t[256];
const Table* Tables();
} // namespace crc16_detail

class Crc16Register {
public:
  static constexpr std::uint32_t kGenerator = 0x18005;

  void Clear() { value_ = 0; }
  std::uint16_t Value() const { return static_cast<std::uint16_t>(value_); }

  // The defining form: one bit at a time, most significant first.
  void FeedByteBitwise(std::uint8_t byte) {
    for (int bit = 7; bit >= 0; --bit) {
      value_ = (value_ << 1) | ((std::uint32_t{byte} >> bit) & 1u);
      if (value_ & 0x10000u) value_ ^= kGenerator;
    }
  }

  // The same result a byte at a time: the top byte that leaves the register is reduced
  // through a table of its remainders.
  void FeedByte(std::uint8_t byte) {
    value_ = (((value_ & 0xFFu) << 8) | byte) ^ crc16_detail::Tables()[0][value_ >> 8];
  }

  // The same result as FeedByte for each byte in turn, eight bytes a step.
  void Feed(const std::uint8_t* data, std::size_t count);

private:
  std::uint32_t value_ = 0;
};

// CRC-16/UMTS of a whole message: the form of the password's check word and of the check
// after each block.
std::uint16_t Crc16Umts(const std::uint8_t* data, std::size_t count);

} // namespace vorrin
