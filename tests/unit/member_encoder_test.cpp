/*
 * Checks the member encoder: with the first build every literal codes as its value XOR 170 in 9
 * bits, code lengths and prices change only at the rebuild after 256 symbols, out-of-range matches
 * are refused without writing, and no tokens give no bytes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "container/member_format.hpp"
#include "encode/member_encoder.hpp"
#include "tests/support/first_build_stream.hpp"

namespace vorrin {
namespace {

TEST(MemberEncoder, FirstBuildCodesEveryLiteralAsItsValueXor170) {
  std::vector<Token> tokens;
  test::FirstBuildStream by_hand;
  // Both ends of the byte range, plus 170, whose first-build code is all zeros.
  for (int b : {0, 1, 97, 170, 255}) {
    tokens.push_back(LiteralToken(static_cast<std::uint8_t>(b)));
    by_hand.Literal(static_cast<std::uint8_t>(b));
  }
  EXPECT_EQ(EncodeTokens(tokens), by_hand.Bytes());
}

TEST(MemberEncoder, CodeLengthsFollowTheRebuilds) {
  std::vector<std::uint8_t> out;
  BitWriter bits(out);
  MemberEncoder encoder(bits);
  // Before anything is counted, both tables give every symbol length 9.
  for (std::size_t s = 0; s < kCodeSymbols; ++s) {
    EXPECT_EQ(encoder.LiteralLengthCodeLengths()[s], 9);
    EXPECT_EQ(encoder.DistanceCodeLengths()[s], 9);
  }
  EXPECT_EQ(encoder.MatchCost(300, 8192), 9 + 12 + 9 + 4);
  for (int i = 0; i < 255; ++i) encoder.Literal('e');
  EXPECT_EQ(encoder.LiteralCost('e'), 9); // no rebuild before 256 symbols
  encoder.Match(3, 1);
  EXPECT_EQ(encoder.SymbolCount(), 256);
  // The match is the 256th symbol, so the rebuild has run and 'e', counted 255 times, now costs
  // less.
  EXPECT_LT(encoder.LiteralCost('e'), 9);
  EXPECT_LT(encoder.MatchCost(3, 1), 9 + 9 + 4);
  // Every bit written so far: 255 literals and one match of the first build.
  EXPECT_EQ(bits.BitCount(), 255u * 9u + 9u + 9u + 4u);
}

TEST(MemberEncoder, RefusesWhatTheFormatCannotHold) {
  std::vector<std::uint8_t> out;
  BitWriter bits(out);
  MemberEncoder encoder(bits);
  EXPECT_THROW(encoder.Match(1, 1), std::out_of_range);
  EXPECT_THROW(encoder.Match(4353, 1), std::out_of_range);
  EXPECT_THROW(encoder.Match(3, 0), std::out_of_range);
  EXPECT_THROW(encoder.Match(3, 8193), std::out_of_range);
  // A refused match writes nothing, so the buffer stays empty.
  EXPECT_TRUE(out.empty());
}

TEST(MemberEncoder, EmptyMemberHasNoBytes) {
  EXPECT_TRUE(EncodeTokens({}).empty());
}

} // namespace
} // namespace vorrin
