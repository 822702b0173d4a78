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
// Weights. A leaf weighs its count, at most 2^31; the root weighs the sum of all counts,
// which can pass 2^32. The sort moves the counts as 32-bit weights; the merge widens them
// to 64 bits. (32-bit weights would do for any one member, but they are no faster on a
// 64-bit machine, and a second merge would cost the Windows programs code.)
#include "decode/code_tree.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/code_size.hpp"

namespace vorrin {

namespace {

std::size_t At(int i) { return static_cast<std::size_t>(i); }

// weight[p + 2] is the count of the leaf at sorted place p. The two entries in front, above
// every real weight, end the insertion sort at the front and the leaves at the back, even
// when two leaves are looked at.
template <typename Weight>
using LeafWeights = std::array<Weight, kCodeSymbols + 2>;

// The same order by counting, for a build where no count exceeds kCountingLimit: a
// member's first builds, where a few hundred symbols have left the rest, still at count 1,
// behind them, and moving each of them forward would shift hundreds of places. The places
// of each count follow from how many symbols are heavier; the symbols are dealt into them
// in their previous order, which keeps equal counts in that order. Returns false, with
// nothing changed, when a count is over the limit.
constexpr std::uint32_t kCountingLimit = 512;

bool CountLeaves(const std::array<std::uint32_t, kCodeSymbols>& counts, std::array<std::int16_t, kCodeSymbols>& sorted,
                 LeafWeights<std::uint32_t>& weight, std::uint64_t& total, int& last_ones) {
  // Most counts are 1 at these builds. Their tally and their next place are kept apart,
  // in registers: through memory, each symbol of count 1 would wait for the one before.
  // Counts over the limit are tallied at kCountingLimit + 1.
  std::array<std::uint16_t, kCountingLimit + 2> place{}; // per count: the next place for it
  std::uint64_t sum = 0;
  std::uint32_t heaviest = 0;
  int ones = 0;
  for (const std::uint32_t count : counts) {
    sum += count;
    heaviest = std::max(heaviest, count);
    if (count == 1)
      ++ones;
    else
      ++place[std::min(count, kCountingLimit + 1)];
  }
  if (heaviest > kCountingLimit) return false;
  int next = 0;
  for (std::uint32_t count = heaviest; count > 1; --count) {
    const int many = place[count];
    place[count] = static_cast<std::uint16_t>(next);
    next += many;
  }
  int next_one = next;
  const std::array<std::int16_t, kCodeSymbols> previous = sorted;
  weight[0] = weight[1] = std::numeric_limits<std::uint32_t>::max();
  for (const std::int16_t symbol : previous) {
    const std::uint32_t count = counts[At(symbol)];
    const int p = count == 1 ? next_one++ : place[count]++;
    sorted[At(p)] = symbol;
    weight[At(p + 2)] = count;
  }
  total = sum;
  last_ones = ones;
  return true;
}

// Sorts the symbols by count, heaviest first, keeping the previous order among equals, and
// returns the sum of the counts; `last_ones` is set to the number of counts of 1 where the
// sort learns it, 0 where not. Insertion sort from the previous order: most symbols stay
// where they were or move a few places, and the ones a symbol passes move up in one block.
// (The far moves, of a few symbols leaving many of count 1 behind, come at a member's first
// builds, which are sorted by counting.)
std::uint64_t SortLeaves(const std::array<std::uint32_t, kCodeSymbols>& counts,
                         std::array<std::int16_t, kCodeSymbols>& sorted, LeafWeights<std::uint32_t>& weight,
                         std::int64_t previous_total, int& last_ones) {
  last_ones = 0;
  // Counting pays at a member's first builds only; later, with counts far above the limit,
  // the pass would be wasted. The sum at the previous build tells the two apart.
  if (previous_total <= kCodeSymbols + kCountingLimit) {
    std::uint64_t total = 0;
    if (CountLeaves(counts, sorted, weight, total, last_ones)) return total;
  }
  weight[0] = weight[1] = std::numeric_limits<std::uint32_t>::max();
  std::uint64_t total = 0;
  for (int p = 0; p < kCodeSymbols; ++p) {
    const std::int16_t symbol = sorted[At(p)];
    const std::uint32_t count = counts[At(symbol)];
    total += count;
    if (weight[At(p + 1)] >= count) {
      weight[At(p + 2)] = count;
      continue;
    }
    // Places 0 to p - 1 are sorted; the new place is the first one lighter than `count`.
    int place = p - 1;
    while (weight[At(place + 1)] < count) --place;
    const auto moved = static_cast<std::size_t>(p - place);
    std::memmove(&weight[At(place + 3)], &weight[At(place + 2)], moved * sizeof weight[0]);
    std::memmove(&sorted[At(place + 1)], &sorted[At(place)], moved * sizeof sorted[0]);
    weight[At(place + 2)] = count;
    sorted[At(place)] = symbol;
  }
  return total;
}

using Weight = std::uint64_t;

VORRIN_COMPILED_FOR_SPEED
void Merge(const LeafWeights<Weight>& weight, const std::array<std::int16_t, kCodeSymbols>& sorted,
           int last_ones, std::array<NodeChildren, kInternalNodes>& children) {
  constexpr Weight kNone = std::numeric_limits<Weight>::max();
  // The internal nodes in the order they are taken: queue[i] weighs made[i], and made[i]
  // is kNone from the first place not yet filled. They are made in order of weight, and
  // within a run of equal weights taken newest first: when the first of a run comes to be
  // taken, the run is turned round (its weights being equal, made[] stays as it is). By
  // then the run is complete, as no later node weighs as little.
  std::array<Weight, kInternalNodes + 1> made;
  std::array<std::int16_t, kInternalNodes> queue;
  // The `last_ones` leaves of count 1 stand last (at a member's first builds, most of them).
  // Two of them weigh less than any internal node made from them, so they are taken in
  // pairs from the back before any internal node is, each pair making the next node, of
  // weight 2.
  const int pairs = last_ones / 2;
  for (int k = 0; k < pairs; ++k) {
    children[At(k)] = {sorted[At(kCodeSymbols - 2 - 2 * k)], sorted[At(kCodeSymbols - 1 - 2 * k)]};
    made[At(k)] = 2;
    queue[At(k)] = static_cast<std::int16_t>(kCodeSymbols + k);
  }
  made[At(pairs)] = kNone;
  int leaf = kCodeSymbols - 2 * pairs; // leaves not taken: the places below
  int head = 0;                        // internal nodes not taken: from here on
  int turned = 0;                      // the queue is in taking order up to here
  for (int k = pairs; k < kInternalNodes; ++k) {
    if (weight[At(leaf)] < made[At(head)]) {
      // The next two leaves both come before any internal node.
      children[At(k)] = {sorted[At(leaf - 2)], sorted[At(leaf - 1)]};
      made[At(k)] = weight[At(leaf)] + weight[At(leaf + 1)];
      leaf -= 2;
    } else {
      // Two entries taken, in this loop rather than a function called twice, which a build
      // for size keeps out of line with its state in memory: the first becomes child[1].
      Weight sum = 0;
      for (std::size_t bit = 2; bit-- > 0;) {
        Weight w = made[At(head)];
        std::int16_t node;
        if (w <= weight[At(leaf + 1)]) {
          if (head >= turned) {
            int end = head + 1;
            while (made[At(end)] == w) ++end;
            for (int a = head, b = end - 1; a < b; ++a, --b) std::swap(queue[At(a)], queue[At(b)]);
            turned = end;
          }
          node = queue[At(head++)];
        } else {
          w = weight[At(leaf + 1)];
          node = sorted[At(--leaf)];
        }
        children[At(k)][bit] = node;
        sum += w;
      }
      made[At(k)] = sum;
    }
    made[At(k + 1)] = kNone;
    queue[At(k)] = static_cast<std::int16_t>(kCodeSymbols + k);
  }
}

} // namespace

void CodeTree::Reset() {
  for (int s = 0; s < kCodeSymbols; ++s) {
    counts_[At(s)] = 1;
    sorted_[At(s)] = static_cast<std::int16_t>(s);
  }
  total_ = kCodeSymbols;
}

void CodeTree::BuildFast() {
  LeafWeights<std::uint32_t> weight;
  int last_ones = 0;
  const std::uint64_t total = SortLeaves(counts_, sorted_, weight, total_, last_ones);
  total_ = static_cast<std::int64_t>(total);
  LeafWeights<Weight> wide;
  for (std::size_t i = 0; i < weight.size(); ++i) wide[i] = weight[i];
  wide[0] = wide[1] = std::numeric_limits<Weight>::max();
  Merge(wide, sorted_, last_ones, children_);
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
