#include "encode/tree_match_finder.hpp"

#include <algorithm>

#include "container/member_format.hpp"

namespace vorrin {
namespace {

// Adds (length, distance) at `price` to the list that `FindCheapest` describes, of `found`
// entries; returns the new count. Entries no longer and no cheaper than the new one go.
int Keep(MatchCandidate* out, std::uint32_t* prices, int found, int length, int distance, std::uint32_t price) {
  // The first entry at least as long decides whether this one is needed. Lengths rise
  // strictly through the list and a walk meets ever longer matches, so it is looked for
  // from the end.
  int at = found;
  while (at > 0 && out[at - 1].length >= length) --at;
  if (at < found && prices[at] <= price) return found;
  int from = at;
  while (from > 0 && prices[from - 1] >= price) --from;
  if (at < found && out[at].length == length) ++at;
  const int kept_after = found - at;
  if (from + 1 + kept_after > TreeMatchFinder::kMaxCandidates) return found;
  if (from == at) { // nothing dropped: make room
    std::copy_backward(out + at, out + found, out + found + 1);
    std::copy_backward(prices + at, prices + found, prices + found + 1);
  } else {
    std::copy(out + at, out + found, out + from + 1);
    std::copy(prices + at, prices + found, prices + from + 1);
  }
  out[from] = {length, distance};
  prices[from] = price;
  return from + 1 + kept_after;
}

std::uint32_t HashOf(std::uint32_t key, int bits) { return (key * 2654435761u) >> (32 - bits); }

} // namespace

TreeMatchFinder::TreeMatchFinder(const InputWindow& window)
    : window_(window),
      hashable_end_(window.size() >= 3 ? window.size() - 2 : 0),
      roots_(std::size_t{1} << kHashBits, -1),
      children_(2 * (kRingMask + 1), -1),
      short_newest_(std::size_t{1} << kShortHashBits, -1) {}

template <bool kKeep>
int TreeMatchFinder::Advance(std::size_t position, int max_depth, int nice_length, const std::uint32_t* slot_prices,
                             MatchCandidate* out) {
  if (position >= hashable_end_) return 0;
  const int limit = static_cast<int>(std::min<std::size_t>(kMaxMatchLength, window_.size() - position));
  const int nice = std::min(nice_length, limit);
  // How far the bytes are compared. A search needs a match's whole length; an insertion
  // only whether it reaches `nice`, which decides the same steps (inside a long match
  // the whole length is the rest of the match, and comparing it at every position there
  // would take time in the square of its length).
  const int reach = kKeep ? limit : nice;
  const std::uint8_t* here = window_.At(position);
  // The oldest position in reach; never below 0, so that it also stops at a tree's end (-1).
  const std::int32_t oldest = position > kMaxDistance ? static_cast<std::int32_t>(position) - kMaxDistance : 0;
  std::uint32_t prices[kMaxCandidates];
  int found = 0;

  const std::uint32_t pair = std::uint32_t{here[0]} | std::uint32_t{here[1]} << 8;
  std::int32_t& newest_pair = short_newest_[HashOf(pair, kShortHashBits)];
  if constexpr (kKeep) {
    if (newest_pair >= oldest) {
      const std::uint8_t* there = window_.At(static_cast<std::size_t>(newest_pair));
      if (there[0] == here[0] && there[1] == here[1]) {
        const int distance = static_cast<int>(position - static_cast<std::size_t>(newest_pair));
        found = Keep(out, prices, found, CommonLength(there, here, 2, limit), distance,
                     slot_prices[DistanceSlot(distance)]);
      }
    }
  }
  newest_pair = static_cast<std::int32_t>(position);

  std::int32_t& root = roots_[HashOf(pair | std::uint32_t{here[2]} << 16, kHashBits)];
  std::int32_t node = root;
  root = static_cast<std::int32_t>(position);
  // The links of the new root still to be set: to the nearest smaller and greater nodes
  // the walk meets, whose bytes agree with this position's for the lengths noted.
  std::int32_t* pending_smaller = &children_[2 * (position & kRingMask)];
  std::int32_t* pending_greater = pending_smaller + 1;
  int smaller_length = 0, greater_length = 0;
  for (int depth = max_depth;; --depth) {
    if (node < oldest || depth == 0) {
      *pending_smaller = -1;
      *pending_greater = -1;
      return found;
    }
    const int distance = static_cast<int>(position - static_cast<std::size_t>(node));
    const std::uint8_t* there = here - distance;
    const int length = CommonLength(there, here, std::min(smaller_length, greater_length), reach);
    std::int32_t* links = &children_[2 * (static_cast<std::size_t>(node) & kRingMask)];
    if constexpr (kKeep) {
      if (length >= kMinMatchLength) {
        const std::uint32_t price = slot_prices[DistanceSlot(distance)];
        if (found == 0 || length > out[found - 1].length || price < prices[found - 1])
          found = Keep(out, prices, found, length, distance, price);
      }
    }
    if (length >= nice) { // the node's place and subtrees pass to the new root
      *pending_smaller = links[0];
      *pending_greater = links[1];
      return found;
    }
    // Which side the node falls on is data, not a pattern a branch predictor can learn:
    // the step is written with selects, not branches.
    const bool smaller = there[length] < here[length];
    *(smaller ? pending_smaller : pending_greater) = node;
    pending_smaller = smaller ? &links[1] : pending_smaller;
    pending_greater = smaller ? pending_greater : &links[0];
    smaller_length = smaller ? length : smaller_length;
    greater_length = smaller ? greater_length : length;
    node = links[smaller ? 1 : 0];
  }
}

int TreeMatchFinder::FindCheapest(std::size_t position, int max_depth, int nice_length,
                                  const std::uint32_t* slot_prices, MatchCandidate* out) {
  return Advance<true>(position, max_depth, nice_length, slot_prices, out);
}

void TreeMatchFinder::Skip(std::size_t position, int max_depth, int nice_length) {
  Advance<false>(position, max_depth, nice_length, nullptr, nullptr);
}

} // namespace vorrin
