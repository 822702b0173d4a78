/*
 * Checks BitWriter against the order BitReader reads: each field goes in lowest bit first, filling
 * each byte from its bottom bit and running on into the next, and Finish pads only a partly filled
 * last byte with zeros. The round-trip test writes 2000 random short and long fields, then reads
 * them back through an in-memory block stream.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "decode/bit_reader.hpp"
#include "encode/bit_writer.hpp"
#include "tests/support/memory_archive.hpp"

namespace vorrin {
namespace {

TEST(BitWriter, BitsFillEachByteFromTheBottom) {
  std::vector<std::uint8_t> out;
  BitWriter bits(out);
  for (std::uint32_t b : {0u, 0u, 1u, 0u, 1u, 1u, 0u, 1u}) bits.WriteBits(b, 1);
  // 0x135 puts 0x35 in the second byte and 1 in the low half of the third; 0xA then fills that
  // byte's upper half, giving 0xA1.
  bits.WriteBits(0x135, 12);
  bits.WriteBits(0xA, 4);
  EXPECT_EQ(out, (std::vector<std::uint8_t>{0xB4, 0x35, 0xA1}));
}

TEST(BitWriter, FinishPadsWithZerosOnlyWhenNeeded) {
  std::vector<std::uint8_t> out;
  BitWriter bits(out);
  bits.Finish();
  EXPECT_TRUE(out.empty());
  bits.WriteBits(0x1FF, 9);
  bits.Finish();
  EXPECT_EQ(out, (std::vector<std::uint8_t>{0xFF, 0x01}));
  // The last byte is already complete, so a second Finish adds nothing.
  bits.Finish();
  EXPECT_EQ(out.size(), 2u);
}

TEST(BitWriter, LongAndShortFieldsReadBackThroughTheBitReader) {
  std::mt19937_64 rng(3);
  struct Item {
    std::uint64_t value;
    int width;
    bool long_field;
  };
  std::vector<Item> items;
  std::vector<std::uint8_t> out;
  BitWriter bits(out);
  for (int i = 0; i < 2000; ++i) {
    const bool long_field = rng() % 2 == 0;
    const int width = long_field ? 1 + static_cast<int>(rng() % 64) : static_cast<int>(rng() % 13);
    // A 64-bit mask would need a shift by 64, which is undefined, so the full value is taken.
    const std::uint64_t value = width == 64 ? rng() : rng() & ((std::uint64_t{1} << width) - 1);
    items.push_back({value, width, long_field});
    if (long_field) bits.WriteLongBits(value, width);
    else bits.WriteBits(static_cast<std::uint32_t>(value), width);
  }
  bits.Finish();
  test::MemoryBlockStream source(out);
  BitReader reader(source.stream());
  for (const Item& item : items) {
    std::uint64_t got = 0;
    if (item.long_field) {
      // Long fields may be up to 64 bits wide, so they are rebuilt one bit at a time, lowest
      // first.
      for (int i = 0; i < item.width; ++i) got |= std::uint64_t{reader.ReadBit()} << i;
    } else {
      got = reader.ReadBits(item.width);
    }
    ASSERT_EQ(got, item.value);
  }
}

} // namespace
} // namespace vorrin
