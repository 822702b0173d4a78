// What each token would cost, in bits, with the code trees of the moment: the code word
// of its literal/length symbol, and for a match the 12-bit long-length field, the
// distance slot's code word and the 4 low distance bits. Exact until the next rebuild.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "container/member_format.hpp"
#include "encode/code_model.hpp"

namespace vorrin {

class TokenPrices {
public:
  // Takes the code lengths the next token will be coded with.
  void Take(const CodeModel& codes) {
    const auto& ll = codes.LiteralLengthCodeLengths();
    const auto& slots = codes.DistanceCodeLengths();
    for (std::size_t b = 0; b < literal_.size(); ++b) literal_[b] = ll[b];
    for (int length = kMinMatchLength; length < kLongLengthBase; ++length) {
      const auto symbol = static_cast<std::size_t>(LengthSymbol(length));
      length_[static_cast<std::size_t>(length)] = ll[symbol];
    }
    long_length_ = std::uint32_t{ll[kLongLengthSymbol]} + kLongLengthBits;
    std::fill(length_.begin() + kLongLengthBase, length_.end(), long_length_);
    for (std::size_t d = 0; d < slot_.size(); ++d) slot_[d] = std::uint32_t{slots[d]} + kDistanceLowBits;
  }

  std::uint32_t Literal(std::uint8_t byte) const { return literal_[byte]; }
  std::uint32_t Length(int length) const {
    return length_[static_cast<std::size_t>(length)];
  }
  // Prices by length, from 0 to kMaxMatchLength (those below kMinMatchLength unused).
  const std::uint32_t* Lengths() const { return length_.data(); }
  std::uint32_t Distance(int distance) const {
    return slot_[static_cast<std::size_t>(DistanceSlot(distance))];
  }
  std::uint32_t Match(int length, int distance) const { return Length(length) + Distance(distance); }
  // Distance prices by slot, kCodeSymbols of them.
  const std::uint32_t* SlotPrices() const { return slot_.data(); }

private:
  std::array<std::uint32_t, kFirstLengthSymbol> literal_{};
  std::array<std::uint32_t, kMaxMatchLength + 1> length_{}; // by length, 2 to 4352
  std::uint32_t long_length_ = 0;                           // every length from 257 on
  std::array<std::uint32_t, kCodeSymbols> slot_{};             // by distance slot
};

} // namespace vorrin
