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
inline constexpr int kRootNode = kCodeNodes - 1;        // the last node a build makes
inline constexpr std::int16_t kNoChild = -1;

struct CodeNode {
  // A leaf: its symbol's count at the build. An internal node: the sum of its children.
  // Wider than the counts, so that no sum can overflow.
  std::int64_t weight = 0;
  std::int32_t symbol = -1; // leaves only
  // child[0] is reached by bit 0, child[1] by bit 1; kNoChild in a leaf.
  std::array<std::int16_t, 2> child = {kNoChild, kNoChild};

  bool IsLeaf() const { return child[0] == kNoChild; }
};

class CodeTree {
public:
  CodeTree() { Reset(); }

  // Start of a member: every count 1, every symbol's rank its own value.
  void Reset();

  // Builds the tree afresh from the counts and the ranks, and updates the ranks: node s is
  // the leaf of symbol s, nodes 512 to 1022 the internal nodes in the order they are made,
  // node 1022 the root. Counts must be at least 1.
  void BuildFast();

  // One more occurrence of `symbol`.
  // A member shorter than 2^31 bytes takes a count from 1 to at most 2^31, which an
  // unsigned 32-bit count holds without wrapping.
  void Count(std::int32_t symbol) { ++counts_[static_cast<std::size_t>(symbol)]; }

  // Every symbol's code word in the tree of the last build, as a bit field whose first
  // bit (the one that decides at the root) is the lowest, the order in which a writer puts
  // them out, and its length in bits: for the archiver, which takes them after every build.
  void CodeFields(std::array<std::uint64_t, kCodeSymbols>& fields,
                  std::array<std::uint8_t, kCodeSymbols>& lengths) const;

  const std::array<CodeNode, kCodeNodes>& Nodes() const { return nodes_; }

protected:
  // The state a build starts from and leaves: each symbol's count, and its rank, the
  // place its leaf took in the sorted order of the previous build (which breaks ties
  // between equal counts). Protected for the tests' reference build, which works on the
  // same arrays.
  std::array<std::uint32_t, kCodeSymbols> counts_{};
  std::array<std::int32_t, kCodeSymbols> ranks_{};
  std::array<CodeNode, kCodeNodes> nodes_{};
};

} // namespace vorrin
