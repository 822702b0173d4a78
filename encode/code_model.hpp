// The code words a member's next token is coded with, kept as the decoder keeps them: the
// two adaptive trees' running counts, built again at every rebuild point. The encoder
// codes with one; a parse that runs apart from the encoder prices its tokens with a copy
// of one, which it moves on with its own tokens.
#pragma once

#include <array>
#include <cstdint>

#include "container/member_format.hpp"
#include "decode/code_tree.hpp"
#include "encode/token.hpp"

namespace vorrin {

class CodeModel {
public:
  // Start of a member: counts reset and the trees built for the first symbol.
  CodeModel();

  // Counts a token's symbols, and builds both trees when the next symbol is due one.
  // The lengths and distances must be in range (MemberEncoder checks them).
  void CountLiteral(std::uint8_t byte) {
    literal_length_tree_.Count(byte);
    AfterLiteralLengthSymbol();
  }
  void CountMatch(int length, int distance) {
    literal_length_tree_.Count(LengthSymbol(length));
    distance_tree_.Count(DistanceSlot(distance));
    AfterLiteralLengthSymbol();
  }
  void Count(const Token& token) {
    if (token.IsLiteral()) CountLiteral(token.literal);
    else CountMatch(token.length, token.distance);
  }

  // By symbol, the code words of the last build (first bit lowest) and their lengths in
  // bits. They change only at the rebuild points, which SymbolCount tells.
  const std::array<std::uint64_t, kCodeSymbols>& LiteralLengthCodeFields() const { return literal_length_fields_; }
  const std::array<std::uint8_t, kCodeSymbols>& LiteralLengthCodeLengths() const { return literal_length_lengths_; }
  const std::array<std::uint64_t, kCodeSymbols>& DistanceCodeFields() const { return distance_fields_; }
  const std::array<std::uint8_t, kCodeSymbols>& DistanceCodeLengths() const { return distance_lengths_; }

  // Bits the next token would take, code words and extra fields included.
  int LiteralCost(std::uint8_t byte) const { return literal_length_lengths_[byte]; }
  int MatchCost(int length, int distance) const {
    const int symbol = LengthSymbol(length);
    return literal_length_lengths_[static_cast<std::size_t>(symbol)] +
           (symbol == kLongLengthSymbol ? kLongLengthBits : 0) +
           distance_lengths_[static_cast<std::size_t>(DistanceSlot(distance))] + kDistanceLowBits;
  }

  // Literal/length symbols counted so far in this member: the k of RebuildDue.
  std::int32_t SymbolCount() const { return symbol_count_; }

private:
  void AfterLiteralLengthSymbol() {
    ++symbol_count_;
    // Built as soon as due, so that the code words always describe the next token.
    if (RebuildDue(symbol_count_)) Rebuild();
  }
  void Rebuild();

  CodeTree literal_length_tree_;
  CodeTree distance_tree_;
  std::int32_t symbol_count_ = 0;
  std::array<std::uint64_t, kCodeSymbols> literal_length_fields_{};
  std::array<std::uint8_t, kCodeSymbols> literal_length_lengths_{};
  std::array<std::uint64_t, kCodeSymbols> distance_fields_{};
  std::array<std::uint8_t, kCodeSymbols> distance_lengths_{};
};

} // namespace vorrin
