/*
 * Tests a 16-bit CRC register that can take bytes one bit at a time, one byte at a time through a
 * table, or many at once. Each form must give the same value. The parameterized facts run once
 * through the bitwise form and once through the table form. The other tests compare the forms from
 * many starting states and lengths.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "container/crc16.hpp"

namespace vorrin {
namespace {

std::uint16_t FeedAll(const std::uint8_t* data, std::size_t n, bool bitwise) {
  Crc16Register reg;
  // The flag picks the form for every byte of the run, so one fact checks either form alone.
  for (std::size_t i = 0; i < n; ++i) bitwise ? reg.FeedByteBitwise(data[i]) : reg.FeedByte(data[i]);
  return reg.Value();
}

// Both forms of the register must agree, so every fact is checked through each.
class Crc16Facts : public ::testing::TestWithParam<bool> {};

TEST_P(Crc16Facts, TwoZeroBytesLeaveZero) {
  const std::uint8_t zeros[2] = {0, 0};
  EXPECT_EQ(FeedAll(zeros, 2, GetParam()), 0);
}

TEST_P(Crc16Facts, FirstTwoBytesEnterUnreduced) {
  // The register starts at zero, so the first sixteen bits shift in with no reduction: 0xC3 then
  // 0x5A reads back as 0xC35A.
  const std::uint8_t ab[2] = {0xC3, 0x5A};
  EXPECT_EQ(FeedAll(ab, 2, GetParam()), 0xC35A);
}

TEST_P(Crc16Facts, CheckValueOfTheNineDigits) {
  // Two zero bytes after the nine digits leave the digits' check value, 0xFEE8, in the register.
  std::uint8_t msg[11] = {'1', '2', '3', '4', '5', '6', '7', '8', '9', 0, 0};
  EXPECT_EQ(FeedAll(msg, 11, GetParam()), 0xFEE8);
}

TEST_P(Crc16Facts, CrcHighByteFirstLeavesZeroSwappedDoesNot) {
  std::uint8_t msg[11] = {'1', '2', '3', '4', '5', '6', '7', '8', '9', 0xFE, 0xE8};
  EXPECT_EQ(FeedAll(msg, 11, GetParam()), 0);
  // With the check bytes low byte first, the value is no longer zero, so byte order matters.
  std::swap(msg[9], msg[10]);
  EXPECT_NE(FeedAll(msg, 11, GetParam()), 0);
}

INSTANTIATE_TEST_SUITE_P(BitwiseAndTable, Crc16Facts, ::testing::Values(true, false));

TEST(Crc16, TableFormMatchesBitwiseFormOnEveryByteFromManyStates) {
  for (std::uint32_t start = 0; start < 0x10000; start += 251) {
    for (int b = 0; b < 256; ++b) {
      Crc16Register a, c;
      // Feeding these two bytes first sets the register to start itself, so about 262 states, 251
      // apart, are each tried with all 256 bytes.
      const std::uint8_t seed[2] = {static_cast<std::uint8_t>(start >> 8), static_cast<std::uint8_t>(start)};
      a.FeedByte(seed[0]); a.FeedByte(seed[1]);
      c.FeedByteBitwise(seed[0]); c.FeedByteBitwise(seed[1]);
      a.FeedByte(static_cast<std::uint8_t>(b));
      c.FeedByteBitwise(static_cast<std::uint8_t>(b));
      ASSERT_EQ(a.Value(), c.Value()) << start << " " << b;
    }
  }
}

// Many bytes at once, eight a step, from any register value: the same as bit by bit, for
// every length from 0 to past two steps and for whole blocks.
TEST(Crc16, FeedingManyBytesMatchesTheBitwiseForm) {
  std::mt19937 rng(8);
  std::vector<std::uint8_t> data(4098);
  for (auto& b : data) b = static_cast<std::uint8_t>(rng());
  for (std::size_t length : {0u, 1u, 2u, 3u, 7u, 8u, 9u, 10u, 15u, 16u, 17u, 18u, 4096u, 4098u}) {
    // Zero to six bytes fed first, so the bulk feed starts from different register values.
    for (int start = 0; start < 4; ++start) {
      Crc16Register fast, slow;
      for (int i = 0; i < start * 2; ++i) {
        const auto b = static_cast<std::uint8_t>(rng());
        fast.FeedByteBitwise(b);
        slow.FeedByteBitwise(b);
      }
      fast.Feed(data.data(), length);
      for (std::size_t i = 0; i < length; ++i) slow.FeedByteBitwise(data[i]);
      ASSERT_EQ(fast.Value(), slow.Value()) << length << " bytes after " << start * 2;
    }
  }
  // A block followed by its check, high byte first, leaves 0.
  const std::uint16_t check = Crc16Umts(data.data(), 4096);
  // The check goes into the two spare bytes, high byte first, after the 4096-byte block.
  data[4096] = static_cast<std::uint8_t>(check >> 8);
  data[4097] = static_cast<std::uint8_t>(check);
  Crc16Register block;
  block.Feed(data.data(), data.size());
  EXPECT_EQ(block.Value(), 0);
}

TEST(Crc16, UmtsHelperGivesCheckValue) {
  const char* digits = "123456789";
  EXPECT_EQ(Crc16Umts(reinterpret_cast<const std::uint8_t*>(digits), 9), 0xFEE8);
}

} // namespace
} // namespace vorrin
