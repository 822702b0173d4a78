// The build. As the format describes it (tests/support/reference_tree.cpp holds it step
// by step), a build puts every leaf at the place of its rank, sorts the list heaviest first
// with a stable bubble sort, takes the new ranks from the sorted places, and then merges
// 511 times: it re-inserts the node the previous merge made, moving it forward past every
// lighter entry but never past one of equal weight, and joins the last two entries into
// the next internal node, child[0] the second last, child[1] the last. That costs a few
// hundred thousand steps; BuildFast makes the same tree, node for node, with the same
// ranks, in a few thousand.
//
// Why it is the same tree. Counts are at least 1, so every weight is, and a merged node
// outweighs both entries it was made of.
//
// Sort. The bubble sort is stable, so it orders the leaves by count, heaviest first, and
// equal counts by their previous rank. Any stable sort from the previous order gives that
// order. Counts only grow and change little between two builds, so the previous order is
// nearly sorted: insertion sort repairs it, each symbol moving forward past the lighter
// ones before it, in little more than one pass.
//
// Merges. The list stays sorted heaviest first, and each merge joins its last two
// entries: the lightest. As a new node outweighs what it was made of, the weights taken
// never fall, and the internal nodes are made in order of weight (none lighter than the
// one before). Once an entry of weight w has been taken, every node made later weighs
// more than w. So a new node of weight w finds every entry of weight w still in the
// list, and its re-insertion puts it behind all of them. The entries of one weight w
// therefore always stand as: the leaves of weight w in their sorted order, then the
// internal nodes of weight w in the order they were made. The list's last entry, the
// next one taken, is the last of the lightest weight's entries, found from two sequences:
//  - the leaves, taken from the back of the sorted order;
//  - the internal nodes, taken from the lightest run of equal weights among those not
//    yet taken, newest first: the run is taken from its back. It cannot grow once
//    taking from it has begun, as no later node weighs as little.
// On equal weights the internal node stands behind the leaf, so it is taken first. The
// first entry taken becomes child[1], the second child[0], and the new node gets the next
// number; the last one made, node 1022, is the root.
//
// Weights. A leaf weighs its count, below 2^31; the root weighs the sum of all counts.
// In a member that sum is 512 plus the symbols decoded so far, below 2^32, and 32-bit
// weights serve; wider ones are used only when the counts add up to more.
#include "decode/code_tree.hpp"

#include <limits>

namespace vorrin {

namespace {

std::size_t At(int i) { return static_cast<std::size_t>(i); }

template <typename Weight>
void Build(const std::array<std::int32_t, kCodeSymbols>& counts, std::array<std::int16_t, kCodeSymbols>& sorted,
           std::array<NodeChildren, kInternalNodes>& children) {
  constexpr Weight kNone = std::numeric_limits<Weight>::max();
  // weight[p + 1] is the weight of the leaf at sorted place p; weight[0], above every
  // real weight, ends the insertion sort at the front and the leaves at the back.
  std::array<Weight, kCodeSymbols + 1> weight;
  weight[0] = kNone;
  for (int p = 1; p <= kCodeSymbols; ++p) {
    const std::int16_t symbol = sorted[At(p - 1)];
    const auto count = static_cast<Weight>(counts[At(symbol)]);
    int place = p;
    for (; weight[At(place - 1)] < count; --place) {
      weight[At(place)] = weight[At(place - 1)];
      sorted[At(place - 1)] = sorted[At(place - 2)];
    }
    weight[At(place)] = count;
    sorted[At(place - 1)] = symbol;
  }

  // made[k] is the weight of internal node 512 + k; made[k] is kNone while node k is not
  // yet made. Not yet taken: the leaves at places below `leaf`, the run [run_begin,
  // run_end) taken from its back, and the internal nodes from `untouched` on.
  std::array<Weight, kInternalNodes + 1> made;
  made[0] = kNone;
  int leaf = kCodeSymbols; // weight index of the lightest leaf not taken
  int run_begin = 0;
  int run_end = 0;
  int untouched = 0;
  const auto take = [&](Weight& w) -> std::int16_t {
    const Weight lightest = made[At(run_end > run_begin ? run_end - 1 : untouched)];
    if (lightest <= weight[At(leaf)]) {
      if (run_end == run_begin) {
        // The run is fixed only now that it is taken from: until then a new node of its
        // weight may still join it. made[] ends in kNone, which stops the scan.
        run_begin = untouched;
        run_end = untouched + 1;
        while (made[At(run_end)] == lightest) ++run_end;
        untouched = run_end;
      }
      w = lightest;
      return static_cast<std::int16_t>(kCodeSymbols + --run_end);
    }
    w = weight[At(leaf)];
    return sorted[At(--leaf)];
  };
  for (int k = 0; k < kInternalNodes; ++k) {
    Weight one_weight;
    Weight zero_weight;
    const std::int16_t one = take(one_weight);
    const std::int16_t zero = take(zero_weight);
    children[At(k)] = {zero, one};
    made[At(k)] = zero_weight + one_weight;
    made[At(k + 1)] = kNone;
  }
}

} // namespace

void CodeTree::Reset() {
  for (int s = 0; s < kCodeSymbols; ++s) {
    counts_[At(s)] = 1;
    sorted_[At(s)] = static_cast<std::int16_t>(s);
  }
}

void CodeTree::BuildFast() {
  std::uint64_t total = 0;
  for (const std::int32_t count : counts_) total += static_cast<std::uint64_t>(count);
  // Below the 32-bit marker of a weight not yet made, so that no real weight equals it.
  if (total < std::numeric_limits<std::uint32_t>::max())
    Build<std::uint32_t>(counts_, sorted_, children_);
  else
    Build<std::uint64_t>(counts_, sorted_, children_);
}

// Every node is made after both its children, so going through the internal nodes from
// the root (the last made) down reaches each node after its parent.
void CodeTree::CodeFields(std::array<std::uint64_t, kCodeSymbols>& fields,
                          std::array<std::uint8_t, kCodeSymbols>& lengths) const {
  std::array<std::uint64_t, kCodeNodes> field;
  std::array<std::uint8_t, kCodeNodes> length;
  field[kRootNode] = 0;
  length[kRootNode] = 0;
  for (int node = kRootNode; node >= kCodeSymbols; --node) {
    for (std::size_t bit = 0; bit < 2; ++bit) {
      const auto child = static_cast<std::size_t>(children_[At(node - kCodeSymbols)][bit]);
      field[child] = field[At(node)] | (std::uint64_t{bit} << length[At(node)]);
      length[child] = static_cast<std::uint8_t>(length[At(node)] + 1);
    }
  }
  for (std::size_t s = 0; s < kCodeSymbols; ++s) {
    fields[s] = field[s];
    lengths[s] = length[s];
  }
}

} // namespace vorrin
