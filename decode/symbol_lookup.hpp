// A table for decoding with one CodeTree many bits at a time, made afresh after each
// build. It gives the same symbols from the same bits as the walk from the root, one bit
// per level, and takes a byte from the stream exactly when that walk would.
//
// The first 10 bits of a word index the root table. A word of up to 10 bits fills every
// entry its bits begin; at a depth of 10 an unfinished word leads to a second table of 4
// more bits. Words longer than 14 bits, rare in practice, go on one bit at a time from
// the node reached after 14.
#pragma once

#include <array>
#include <cstdint>

#include "decode/bit_reader.hpp"
#include "decode/code_tree.hpp"

namespace vorrin {

class SymbolLookup {
public:
  static constexpr int kRootBits = 10;
  static constexpr int kSubBits = 4;
  static constexpr int kTableBits = kRootBits + kSubBits; // the longest word a lookup ends

  // An entry, after the bits that index it:
  //  - a leaf: the word's length (bits 16 to 23) and symbol (bits 0 to 15);
  //  - kSubTable (root table only): the second table's place (bits 0 to 15);
  //  - kGoesOn (second tables only): the internal node reached after kTableBits bits
  //    (bits 0 to 15).
  using Entry = std::uint32_t;
  static constexpr Entry kSubTable = 1u << 31;
  static constexpr Entry kGoesOn = 1u << 30;
  static constexpr Entry kNotLeaf = kSubTable | kGoesOn;
  static constexpr Entry kRootMask = (1u << kRootBits) - 1;
  static constexpr Entry kSubMask = (1u << kSubBits) - 1;
  static constexpr int Length(Entry e) { return static_cast<int>((e >> 16) & 0xFFu); }
  static constexpr std::int32_t Symbol(Entry e) { return static_cast<std::int32_t>(e & 0xFFFFu); }

  // Makes the table for the tree of the last build of `tree`. Words longer than the
  // table are walked in the tree itself, which must stay as it is while the table is used.
  void Take(const CodeTree& tree);

  // With at least kTableBits bits at hand (or fewer: see DecodeSymbol): a leaf, or kGoesOn.
  Entry Find(std::uint64_t bits) const {
    Entry e = table_[bits & kRootMask];
    if (e & kSubTable) e = table_[(e & 0xFFFFu) + ((bits >> kRootBits) & kSubMask)];
    return e;
  }

  // The next symbol, with no more bits at hand than it needs: bytes are loaded one at a time
  // while the word goes on past the bits at hand.
  std::int32_t DecodeSymbol(BitReader& bits) const;

  // The rest of a word longer than kTableBits, one bit at a time from `node`, the node that
  // a kGoesOn entry names; its kTableBits bits are already dropped.
  std::int32_t WalkOn(BitReader& bits, std::int32_t node) const;

private:
  // The root table, then second tables of 1 << kSubBits entries. A second table hangs
  // below an internal node at depth kRootBits, which has at least two leaves below it, so
  // there are never more than kCodeSymbols / 2 of them.
  static constexpr int kRootEntries = 1 << kRootBits;
  static constexpr int kEntries = kRootEntries + (kCodeSymbols / 2 << kSubBits);
  std::array<Entry, kEntries> table_{};
  const std::array<NodeChildren, kInternalNodes>* children_ = nullptr;
};

} // namespace vorrin
