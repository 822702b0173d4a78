// An adaptive prefix code over the symbols 0 to 511, rebuilt from running counts.
// The archiver that wrote the data builds the same trees at the same points, so every
// build must come out identical to its build, code word for code word: the sort order,
// the tie-breaks, which entry becomes which child and where a new node goes are all
// part of the data format. How a build goes, and why BuildFast gives that tree, is told
// in code_tree.cpp; the tests hold the build as the format describes it, step by step
// (tests/support/reference_tree.hpp), and check BuildFast against it.
#pragma once

#include <array>
#include <cstdint>

#include "container/member_format.hpp"

namespace vorrin {

inline constexpr int kCodeNodes = 2 * kCodeSymbols - 1; // leaves 0..511, internal 512..1022
inline constexpr int kInternalNodes = kCodeSymbols - 1;
inline constexpr int kRootNode = kCodeNodes - 1; // the last node a build makes

// The nodes reached from an internal node by bit 0 and by bit 1. Nodes 0 to 511 are the
// leaves, node s the leaf of symbol s; nodes 512 to 1022 the internal nodes, in the order a
// build makes them.
using NodeChildren = std::array<std::int16_t, 2>;

class CodeTree {
public:
  CodeTree() { Reset(); }

  // Start of a member: every count 1, every symbol's rank its own value.
  void Reset();

  // Builds the tree afresh from the counts and the ranks, and updates the ranks.
  // Counts must be at least 1.
  void BuildFast();

  // One more occurrence of `symbol`.
  // A member shorter than 2^31 bytes takes a count from 1 to at most 2^31, which an
  // unsigned 32-bit count holds without wrapping.
  // Inlined even where code is built for size: the decoder counts every symbol, and a call
  // there costs more than the increment, in time and in the registers it clobbers.
  [[gnu::always_inline]] void Count(std::int32_t symbol) { ++counts_[static_cast<std::size_t>(symbol)]; }

  // The sum of the counts at the last build.
  std::int64_t Total() const { return total_; }

  // The tree of the last build: the children of internal node 512 + k at [k]; node 1022
  // is the root.
  const std::array<NodeChildren, kInternalNodes>& Children() const { return children_; }

  // Every symbol's code word in the tree of the last build, as a bit field whose first
  // bit (the one that decides at the root) is the lowest, the order in which a writer puts
  // them out, and its length in bits: for the archiver, which takes them after every build.
  void CodeFields(std::array<std::uint64_t, kCodeSymbols>& fields,
                  std::array<std::uint8_t, kCodeSymbols>& lengths) const;

protected:
  // The state a build starts from and leaves: each symbol's count, and the symbols in the
  // sorted order of the previous build, heaviest first (a symbol's place there, its rank,
  // breaks ties between equal counts). Protected for the tests' reference build, which
  // works on the same arrays.
  std::array<std::uint32_t, kCodeSymbols> counts_{};
  std::array<std::int16_t, kCodeSymbols> sorted_{};
  std::array<NodeChildren, kInternalNodes> children_{};
  std::int64_t total_ = kCodeSymbols;
};

} // namespace vorrin
