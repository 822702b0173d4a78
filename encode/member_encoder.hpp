// Codes one member's tokens with the same two adaptive code trees the decoder uses: same
// counts, same builds at the same points, so the decoder reads back exactly these tokens.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "container/member_format.hpp"
#include "encode/bit_writer.hpp"
#include "encode/code_model.hpp"
#include "encode/token.hpp"

namespace vorrin {

class MemberEncoder {
public:
  // Starts a member: trees reset and built for the first symbol.
  explicit MemberEncoder(BitWriter& out) : out_(out) {}

  void Literal(std::uint8_t byte);
  // length 2..4352, distance 1..8192 (std::out_of_range otherwise). Whether the distance
  // reaches before the member's start is the caller's business.
  void Match(int length, int distance);
  void Put(const Token& token) {
    if (token.IsLiteral()) Literal(token.literal);
    else Match(token.length, token.distance);
  }

  // The code words the next token will be coded with.
  const CodeModel& codes() const { return codes_; }
  // Code lengths in bits that the next token will be coded with, by symbol. They change
  // only at the rebuild points, which SymbolCount tells.
  const std::array<std::uint8_t, kCodeSymbols>& LiteralLengthCodeLengths() const {
    return codes_.LiteralLengthCodeLengths();
  }
  const std::array<std::uint8_t, kCodeSymbols>& DistanceCodeLengths() const { return codes_.DistanceCodeLengths(); }
  // Bits the next token would take, code words and extra fields included.
  int LiteralCost(std::uint8_t byte) const { return codes_.LiteralCost(byte); }
  int MatchCost(int length, int distance) const { return codes_.MatchCost(length, distance); }

  // Literal/length symbols coded so far in this member: the k of RebuildDue.
  std::int32_t SymbolCount() const { return codes_.SymbolCount(); }

private:
  BitWriter& out_;
  CodeModel codes_;
};

// A whole member from its tokens: whole bytes, the last one padded with zero bits.
std::vector<std::uint8_t> EncodeTokens(std::span<const Token> tokens);

} // namespace vorrin
