// A table for decoding with one CodeTree many bits at a time, made afresh after each
// build. It gives the same symbols from the same bits as the walk from the root, one bit
// per level, and takes a byte from the stream exactly when that walk would.
//
// The next 11 bits index the table. A word of up to 11 bits fills every entry its bits
// begin; a longer one, rare in practice (the tree's rarest symbols), goes on one bit at a
// time from the internal node reached after 11. So the table costs a copy and two entries
// per internal node above that depth, and nothing for the deep part of the tree.
#pragma once

#include <array>
#include <cstdint>

#include "decode/bit_reader.hpp"
#include "decode/code_tree.hpp"

namespace vorrin {

class SymbolLookup {
public:
  static constexpr int kTableBits = 11; // the longest word a lookup ends

  // An entry, for the bits that index it:
  //  - a leaf: the word's length (bits 16 to 23) and symbol (bits 0 to 15);
  //  - kGoesOn: the internal node reached (bits 0 to 15) after the bits in bits 16 to 23.
  using Entry = std::uint32_t;
  static constexpr Entry kGoesOn = 1u << 31;
  static constexpr Entry kMask = (1u << kTableBits) - 1;
  static constexpr int Length(Entry e) { return static_cast<int>((e >> 16) & 0xFFu); }
  static constexpr std::int32_t Symbol(Entry e) { return static_cast<std::int32_t>(e & 0xFFFFu); }

  // Makes the table for the tree of the last build of `tree`. Words longer than the
  // table are walked in the tree itself, which must stay as it is while the table is used.
  void Take(const CodeTree& tree);
  // The same symbols without making the table: every word is walked from the root. For a
  // tree that decodes too few symbols before the next build to be worth a table.
  void TakeForWalking(const CodeTree& tree);

  // With at least kTableBits bits at hand (or fewer: see DecodeSymbol): a leaf, or kGoesOn.
  Entry Find(std::uint64_t bits) const { return table_[bits & kMask]; }

  // The next symbol, with no more bits at hand than it needs: bytes are loaded one at a time
  // while the word goes on past the bits at hand.
  std::int32_t DecodeSymbol(BitReader& bits) const;

  // The rest of a word, one bit at a time from `node`, the node that a kGoesOn entry names;
  // the bits that led there are already dropped.
  std::int32_t WalkOn(BitReader& bits, std::int32_t node) const;

private:
  std::array<Entry, 1u << kTableBits> table_{};
  const std::array<NodeChildren, kInternalNodes>* children_ = nullptr;
};

} // namespace vorrin
