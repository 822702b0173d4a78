#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "decode/bit_reader.hpp"
#include "tests/support/memory_archive.hpp"
#include "tests/support/reference_bit_reader.hpp"
#include "tests/support/reference_tree.hpp"

namespace vorrin {
namespace {

using test::FaultError;
using test::MemoryBlockStream;

TEST(BitReader, BitsComeLeastSignificantFirst) {
  const std::vector<std::uint8_t> plain = {0xB4};
  MemoryBlockStream source(plain);
  BitReader bits(source.stream());
  std::vector<std::uint32_t> got;
  for (int i = 0; i < 8; ++i) got.push_back(bits.ReadBit());
  EXPECT_EQ(got, (std::vector<std::uint32_t>{0, 0, 1, 0, 1, 1, 0, 1}));
  EXPECT_EQ(test::BitsTaken(bits), 0);
}

TEST(BitReader, FieldsAreLittleEndianAndRunOnIntoTheNextByte) {
  struct Case {
    std::uint8_t second;
    std::uint32_t next_field;
  };
  // 0x35 0x01 gives 0x135; the next field starts with the upper four bits of the second byte.
  for (const Case c : {Case{0x01, 0x0}, Case{0xA1, 0xA}, Case{0x51, 0x5}}) {
    const std::vector<std::uint8_t> plain = {0x35, c.second};
    MemoryBlockStream source(plain);
    BitReader bits(source.stream());
    EXPECT_EQ(bits.ReadBits(12), 0x135u);
    EXPECT_EQ(bits.ReadBits(4), c.next_field);
  }
}

// The stream learns which bytes were taken on Sync; then it stands where a reader that
// takes each byte when its first bit is needed would have left it.
TEST(BitReader, TakesAByteOnlyWhenItsFirstBitIsNeeded) {
  const std::vector<std::uint8_t> plain = {0xFF, 0x00, 0x00};
  MemoryBlockStream source(plain);
  BitReader bits(source.stream());
  EXPECT_EQ(source.stream().StreamPosition(), 0);
  bits.ReadBit();
  bits.Sync();
  EXPECT_EQ(source.stream().StreamPosition(), 1);
  EXPECT_EQ(test::BitsTaken(bits), 1);
  bits.ReadBits(7);
  bits.Sync();
  EXPECT_EQ(source.stream().StreamPosition(), 1);
  EXPECT_EQ(test::BitsTaken(bits), 0);
  EXPECT_EQ(bits.ReadBit(), 0u);
  bits.Sync();
  EXPECT_EQ(source.stream().StreamPosition(), 2);
  EXPECT_FALSE(source.stream().EndOfArchive());
}

// Random reads across several blocks against the plain reader, on the same bytes: the same
// bits, and after each Sync the same stream position, bit within the byte and
// EndOfArchive; a Finish drops the rest of the byte as a member's end does. Reading past
// the end faults at the same read.
TEST(BitReader, MatchesThePlainReaderAcrossBlocks) {
  std::mt19937 rng(4);
  for (const std::size_t size : {std::size_t{1}, std::size_t{13}, std::size_t{4096}, std::size_t{4103},
                                 std::size_t{3 * 4096 + 1}, std::size_t{20000}}) {
    std::vector<std::uint8_t> plain(size);
    for (auto& b : plain) b = static_cast<std::uint8_t>(rng());
    MemoryBlockStream fast_source(plain);
    MemoryBlockStream plain_source(plain);
    BitReader fast(fast_source.stream());
    test::ReferenceBitReader reference(plain_source.stream());
    for (int op = 0;; ++op) {
      const std::string where = "size " + std::to_string(size) + ", op " + std::to_string(op);
      const auto roll = rng() % 16;
      if (roll == 0) {
        fast.Finish();
        reference.Reset();
      } else if (roll < 3) {
        fast.Sync();
      } else {
        const int n = roll < 8 ? 1 : static_cast<int>(1 + rng() % 32);
        std::uint32_t want = 0;
        try {
          want = n == 1 ? reference.ReadBit() : reference.ReadBits(n);
        } catch (const FaultError& e) {
          ASSERT_EQ(e.report.fault, Fault::ReadPastEnd) << where;
          EXPECT_THROW(n == 1 ? fast.ReadBit() : fast.ReadBits(n), FaultError) << where;
          break;
        }
        ASSERT_EQ(n == 1 ? fast.ReadBit() : fast.ReadBits(n), want) << where << ", " << n << " bits";
        continue;
      }
      ASSERT_EQ(fast_source.stream().StreamPosition(), plain_source.stream().StreamPosition()) << where;
      ASSERT_EQ(fast_source.stream().EndOfArchive(), plain_source.stream().EndOfArchive()) << where;
      ASSERT_EQ(test::BitsTaken(fast), reference.BitsTaken()) << where;
    }
  }
}

// The next block is read, and found damaged, only when a bit of it is needed: every bit of
// the block before comes out first.
TEST(BitReader, ReadsADamagedBlockOnlyWhenItsFirstBitIsNeeded) {
  std::vector<std::uint8_t> plain(3 * 4096);
  for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<std::uint8_t>(i * 7);
  auto archive = test::ToBlocks(plain);
  archive[4098 + 100] ^= 0x10; // block 1
  test::MemoryArchiveSource source(archive);
  test::ThrowingFaultSink faults;
  BlockStream stream(source, faults);
  BitReader bits(stream);
  for (int i = 0; i < 4096 / 4; ++i) ASSERT_EQ(bits.ReadBits(32) & 0xFFu, static_cast<std::uint32_t>((i * 4 * 7) & 0xFF));
  bits.Sync();
  EXPECT_EQ(stream.StreamPosition(), 4096);
  try {
    bits.ReadBit();
    ADD_FAILURE() << "the damaged block was not noticed";
  } catch (const FaultError& e) {
    EXPECT_EQ(e.report.fault, Fault::DamagedBlock);
    EXPECT_EQ(e.report.block, 1);
  }
}

TEST(BitReader, ReadingTheLastByteOfTheArchiveLooksNoFurther) {
  const std::vector<std::uint8_t> plain = {0x80};
  MemoryBlockStream source(plain);
  BitReader bits(source.stream());
  EXPECT_EQ(bits.ReadBits(8), 0x80u);
  bits.Sync();
  EXPECT_TRUE(source.stream().EndOfArchive());
  EXPECT_THROW(bits.ReadBit(), FaultError); // only now is a byte past the end asked for
}

TEST(BitReader, ResetDropsTheRestOfTheByte) {
  const std::vector<std::uint8_t> plain = {0x01, 0x02};
  MemoryBlockStream source(plain);
  BitReader bits(source.stream());
  EXPECT_EQ(bits.ReadBit(), 1u);
  bits.Reset();
  EXPECT_EQ(test::BitsTaken(bits), 0);
  EXPECT_EQ(bits.ReadBits(8), 0x02u);
}

} // namespace
} // namespace vorrin
