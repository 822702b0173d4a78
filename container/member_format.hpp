// The coded form of a file member's contents, the facts that the decoder, the encoder and
// the archive tool share.
//
// A member is a sequence of tokens, each a literal byte or a match that repeats `length`
// bytes from `distance` bytes back within the same member. Each token starts with a
// symbol of the literal/length tree:
//   0..255    the literal byte of that value;
//   256..510  a match of length symbol - 254, that is 2 to 256;
//   511       a match of length 257 + a 12-bit field that follows, that is 257 to 4352.
// A match goes on with a symbol d of the distance tree (its slot) and a 4-bit field G:
// distance 16 * d + G + 1, from 1 to 8192. Fields are read least significant bit first.
// Both trees are adaptive prefix codes over 512 symbols (decode/code_tree.hpp), built
// again from their running counts whenever RebuildDue says so.
#pragma once

#include <cstdint>

namespace vorrin {

// Symbols of each code tree.
inline constexpr int kCodeSymbols = 512;

// Literal/length symbols: literals below kFirstLengthSymbol, then lengths.
inline constexpr std::int32_t kFirstLengthSymbol = 256;
inline constexpr std::int32_t kLongLengthSymbol = kCodeSymbols - 1; // followed by a 12-bit field
inline constexpr std::int32_t kMinMatchLength = 2;
inline constexpr std::int32_t kLongLengthBase = kLongLengthSymbol - kFirstLengthSymbol + kMinMatchLength; // 257
inline constexpr int kLongLengthBits = 12;
inline constexpr std::int32_t kMaxMatchLength = kLongLengthBase + (1 << kLongLengthBits) - 1; // 4352

// Distances: a distance-tree symbol (the slot) and the low bits below it.
inline constexpr int kDistanceLowBits = 4;
inline constexpr std::int32_t kMaxDistance = kCodeSymbols << kDistanceLowBits; // 8192

static_assert(kLongLengthBase == 257 && kMaxMatchLength == 4352 && kMaxDistance == 8192);

// The literal/length symbol of a match of `length` (2 to 4352).
constexpr std::int32_t LengthSymbol(std::int32_t length) {
  return length < kLongLengthBase ? length + (kFirstLengthSymbol - kMinMatchLength) : kLongLengthSymbol;
}
// The length of a match symbol below kLongLengthSymbol.
constexpr std::int32_t ShortMatchLength(std::int32_t symbol) {
  return symbol - (kFirstLengthSymbol - kMinMatchLength);
}

// The distance-tree symbol of `distance` (1 to 8192), and the field that follows it.
constexpr std::int32_t DistanceSlot(std::int32_t distance) { return (distance - 1) >> kDistanceLowBits; }
constexpr std::uint32_t DistanceLowBits(std::int32_t distance) {
  return static_cast<std::uint32_t>(distance - 1) & ((1u << kDistanceLowBits) - 1u);
}
constexpr std::int32_t Distance(std::int32_t slot, std::uint32_t low_bits) {
  return (slot << kDistanceLowBits) + static_cast<std::int32_t>(low_bits) + 1;
}

// Whether both trees are built again before a member's literal/length symbol number k
// (counted from 0): for k = 0, 256, ..., 1792, then for every multiple of 1024 from 2048.
constexpr bool RebuildDue(std::int32_t k) {
  return k % 256 == 0 && (k < 2048 || k % 1024 == 0);
}

// The first k after `k` at which a rebuild is due: the symbols before it are decoded with
// the code words in force.
constexpr std::int64_t NextRebuild(std::int64_t k) {
  return k < 2048 ? (k / 256 + 1) * 256 : (k / 1024 + 1) * 1024;
}

} // namespace vorrin
