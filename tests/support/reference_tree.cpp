#include "tests/support/reference_tree.hpp"

#include <bit>
#include <utility>

namespace vorrin::test {

namespace {
std::size_t At(int i) { return static_cast<std::size_t>(i); }
} // namespace

std::array<CodeWord, kCodeSymbols> CodeWords(const CodeTree& tree) {
  struct Pending {
    std::int16_t node;
    CodeWord path;
  };
  std::array<CodeWord, kCodeSymbols> words{};
  // Depth-first; at most one pending sibling per level, so 1023 entries always suffice.
  std::array<Pending, kCodeNodes> stack{};
  std::size_t top = 0;
  stack[top++] = {static_cast<std::int16_t>(kRootNode), {}};
  while (top > 0) {
    const Pending p = stack[--top];
    if (p.node < kCodeSymbols) {
      words[At(p.node)] = p.path;
      continue;
    }
    for (std::size_t bit = 0; bit < 2; ++bit)
      stack[top++] = {tree.Children()[At(p.node - kCodeSymbols)][bit], {(p.path.bits << 1) | bit, p.path.length + 1}};
  }
  return words;
}

std::int32_t WalkToSymbol(const CodeTree& tree, ReferenceBitReader& bits) {
  std::int32_t node = kRootNode;
  do {
    node = tree.Children()[At(node - kCodeSymbols)][bits.ReadBit()];
  } while (node >= kCodeSymbols);
  return node;
}

int BitsTaken(const BitReader& bits) {
  // The bits at hand are the rest of the current byte, below whole bytes not yet begun.
  return (8 - bits.Count() % 8) % 8;
}

std::array<std::int32_t, kCodeSymbols> ReferenceTree::Ranks() const {
  std::array<std::int32_t, kCodeSymbols> ranks{};
  for (int p = 0; p < kCodeSymbols; ++p) ranks[At(sorted_[At(p)])] = p;
  return ranks;
}

void ReferenceTree::PlaceLeaves() {
  for (int s = 0; s < kCodeSymbols; ++s) {
    nodes_[At(s)] = CodeNode{counts_[At(s)], s, {CodeNode::kNoChild, CodeNode::kNoChild}};
    // The symbol whose rank is s.
    order_[At(s)] = sorted_[At(s)];
  }
}

void ReferenceTree::SortByWeight() {
  int lo = 0;
  while (lo <= kCodeSymbols - 2) {
    int smallest_swap = -1;
    for (int j = kCodeSymbols - 2; j >= lo; --j) {
      if (WeightAt(j) < WeightAt(j + 1)) {
        std::swap(order_[At(j)], order_[At(j + 1)]);
        smallest_swap = j;
      }
    }
    if (smallest_swap < 0) break;
    // Everything in front of the last swap is in its final order.
    lo = smallest_swap + 1;
  }
}

void ReferenceTree::TakeRanks() {
  for (int p = 0; p < kCodeSymbols; ++p) sorted_[At(p)] = static_cast<std::int16_t>(nodes_[At(order_[At(p)])].symbol);
}

void ReferenceTree::Merge(int n) {
  if (n < kCodeSymbols - 1) {
    // The previous merge's node moves forward past every lighter entry, never past one
    // of equal weight.
    const std::int16_t node = order_[At(n)];
    const std::int64_t weight = nodes_[At(node)].weight;
    int place = n;
    while (place > 0 && WeightAt(place - 1) < weight) {
      order_[At(place)] = order_[At(place - 1)];
      --place;
    }
    order_[At(place)] = node;
  }
  // Bit 0 to the second last entry, bit 1 to the last (the lighter one).
  const int created = kCodeSymbols + (kCodeSymbols - 1 - n);
  const std::int16_t zero = order_[At(n - 1)];
  const std::int16_t one = order_[At(n)];
  nodes_[At(created)] = CodeNode{nodes_[At(zero)].weight + nodes_[At(one)].weight, -1, {zero, one}};
  children_[At(created - kCodeSymbols)] = {zero, one};
  order_[At(n - 1)] = static_cast<std::int16_t>(created);
}

} // namespace vorrin::test
