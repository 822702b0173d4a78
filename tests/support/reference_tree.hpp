// The code tree's build as the format describes it, step by step, and the walk that
// decodes one bit per level: slow and plain, the reference that the tests hold the fast
// build (CodeTree::BuildFast) and the decoder's lookup tables (SymbolLookup) against.
#pragma once

#include <array>
#include <cstdint>

#include "decode/bit_reader.hpp"
#include "decode/code_tree.hpp"
#include "tests/support/reference_bit_reader.hpp"

namespace vorrin::test {

// A symbol's code word: `length` bits, the first bit read (at the root) being the most
// significant of `bits`. Counts up to 2^31 keep every tree well under 64 levels deep.
struct CodeWord {
  std::uint64_t bits = 0;
  int length = 0;
};

// Every symbol's code word in the tree of `tree`'s last build.
std::array<CodeWord, kCodeSymbols> CodeWords(const CodeTree& tree);

// Walks from the root of `tree`, one bit per level, to a leaf, and returns its symbol.
std::int32_t WalkToSymbol(const CodeTree& tree, ReferenceBitReader& bits);

// How many bits of the reader's current byte have been handed out, 0 to 7.
int BitsTaken(const BitReader& bits);

// A node of the reference build's list.
struct CodeNode {
  // A leaf: its symbol's count at the build. An internal node: the sum of its children.
  // Wider than the counts, so that no sum can overflow.
  std::int64_t weight = 0;
  std::int32_t symbol = -1; // leaves only
  // child[0] is reached by bit 0, child[1] by bit 1; kNoChild in a leaf.
  NodeChildren child = {kNoChild, kNoChild};

  bool IsLeaf() const { return child[0] == kNoChild; }
  static constexpr std::int16_t kNoChild = -1;
};

// A CodeTree that also builds the reference way, and whose counts can be set directly:
// for checking builds with counts that only a long member would reach. Its own build
// leaves the same state as BuildFast (the sorted symbols, the children of every internal
// node) and keeps every node's weight besides.
class ReferenceTree : public CodeTree {
public:
  // Builds the tree afresh from the counts and the ranks, and updates the ranks.
  void Build() {
    PlaceLeaves();
    SortByWeight();
    TakeRanks();
    for (int n = kCodeSymbols - 1; n >= 1; --n) Merge(n);
  }

  // The steps of Build, in the order Build takes them; callable one by one so that each
  // step can be checked on its own.
  //  1. Every leaf gets its symbol and count and goes to the place its rank says.
  void PlaceLeaves();
  //  2. Stable bubble sort, heaviest first, run from the back of the list.
  void SortByWeight();
  //  3. Each leaf's rank becomes its place in the sorted list.
  void TakeRanks();
  //  4. With the list holding places 0..n: re-insert the node made by the previous merge
  //     (at place n) and join the last two entries into the next internal node.
  void Merge(int n);

  void SetCount(std::int32_t symbol, std::int64_t count) {
    counts_[static_cast<std::size_t>(symbol)] = static_cast<std::uint32_t>(count);
  }

  const std::array<std::uint32_t, kCodeSymbols>& Counts() const { return counts_; }
  // Each symbol's rank: its place in the sorted order of the last build.
  std::array<std::int32_t, kCodeSymbols> Ranks() const;
  // The working list of Build; after a Build its first entry is the root.
  const std::array<std::int16_t, kCodeSymbols>& Order() const { return order_; }
  // Every node of the last reference Build, with its weight.
  const std::array<CodeNode, kCodeNodes>& Nodes() const { return nodes_; }

private:
  std::int64_t WeightAt(int place) const {
    return nodes_[static_cast<std::size_t>(order_[static_cast<std::size_t>(place)])].weight;
  }

  std::array<std::int16_t, kCodeSymbols> order_{};
  std::array<CodeNode, kCodeNodes> nodes_{};
};

} // namespace vorrin::test
