// Many bytes at a time. The register after bytes M, from 0, is M mod G. Split M into its
// last two bytes Q and the rest P: M = P * x^16 + Q, and Q is already reduced, so the
// register is (P * x^16 mod G) XOR Q. P * x^16 mod G, the CRC of P, is what the tables
// take eight bytes a step: each byte's share is its remainder at its distance from the end.
#include "container/crc16.hpp"

namespace vorrin {

namespace crc16_detail {

// Made on first use (once, whatever the threads) and kept for the run: as a static array
// the tables would be stored in the Windows program file as initialised data.
const Table* Tables() {
  static const Table* const tables = [] {
    auto* made = new Table[kSlices];
    for (std::uint32_t top = 0; top < 256; ++top) {
      std::uint32_t v = top << 8;
      for (int bit = 0; bit < 8; ++bit) v = (v << 1) ^ ((v & 0x8000u) ? Crc16Register::kGenerator : 0u);
      made[0][top] = static_cast<std::uint16_t>(v);
    }
    for (int k = 1; k < kSlices; ++k)
      for (std::uint32_t b = 0; b < 256; ++b) {
        const std::uint32_t v = made[k - 1][b];
        made[k][b] = static_cast<std::uint16_t>((v << 8) ^ made[0][v >> 8]);
      }
    return made;
  }();
  return tables;
}

namespace {

// (crc * x^(8 count) + data * x^16) mod G: a CRC of `data` carried on from `crc`.
std::uint32_t Carry(std::uint32_t crc, const std::uint8_t* data, std::size_t count) {
  const Table* t = Tables();
  static_assert(kSlices == 8);
  for (; count >= 8; count -= 8, data += 8) {
    crc = t[7][data[0] ^ (crc >> 8)] ^ t[6][data[1] ^ (crc & 0xFFu)] ^ t[5][data[2]] ^ t[4][data[3]] ^
          t[3][data[4]] ^ t[2][data[5]] ^ t[1][data[6]] ^ t[0][data[7]];
  }
  for (; count > 0; --count, ++data) crc = ((crc << 8) & 0xFFFFu) ^ t[0][(crc >> 8) ^ *data];
  return crc;
}

} // namespace
} // namespace crc16_detail

void Crc16Register::Feed(const std::uint8_t* data, std::size_t count) {
  using crc16_detail::Tables;
  if (count < 2) {
    for (std::size_t i = 0; i < count; ++i) FeedByte(data[i]);
    return;
  }
  // What the register holds already moves up by the new bytes: value * x^16 mod G is where
  // the carried CRC starts.
  const std::uint32_t start = Tables()[1][value_ >> 8] ^ Tables()[0][value_ & 0xFFu];
  value_ = crc16_detail::Carry(start, data, count - 2) ^ ((std::uint32_t{data[count - 2]} << 8) | data[count - 1]);
}

std::uint16_t Crc16Umts(const std::uint8_t* data, std::size_t count) {
  return static_cast<std::uint16_t>(crc16_detail::Carry(0, data, count));
}

} // namespace vorrin
