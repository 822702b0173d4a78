// The optimal parse's match finder. The earlier positions within the last 8192 bytes are
// kept in binary trees, one per 3-byte hash, ordered by the bytes that follow them and
// made afresh at every position with the newest position at the root. A search walks down
// from the root: the nodes it meets are the positions whose bytes come nearest to the
// searched ones, among them the longest match there is and, for each length, a near one.
// Beside the trees, the newest position of every 2-byte prefix gives the nearest short
// match, which the trees' 3-byte hash cannot see.
//
// Every position is searched or skipped once, in increasing order; both add it to the
// trees. The InputWindow must hold the 8192 bytes before the position and the longest
// match's length after it (or up to the member's end).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "encode/input_window.hpp"
#include "encode/match_finder.hpp"

namespace vorrin {

class TreeMatchFinder {
public:
  static constexpr int kMaxCandidates = 64;

  explicit TreeMatchFinder(const InputWindow& window);

  // The matches at `position` worth pricing, by length and by price: each one met is kept
  // unless another is at least as long and costs at most as much, its distance slot priced
  // by `slot_prices` (bits per slot). Lengths and prices both rise through `out`, so for
  // every length the first entry that reaches it is the cheapest met. The walk goes at
  // most `max_depth` nodes down and stops at a match of `nice_length` or more. Writes at
  // most kMaxCandidates to `out` and returns how many.
  int FindCheapest(std::size_t position, int max_depth, int nice_length, const std::uint32_t* slot_prices,
                   MatchCandidate* out);
  // Adds `position` to the trees, keeping nothing of what the walk meets.
  void Skip(std::size_t position, int max_depth, int nice_length);

private:
  static constexpr int kHashBits = 16;
  static constexpr int kShortHashBits = 12;
  // Ring places for two windows' positions: a position and the one 8192 bytes before it
  // are both in reach of a search, so they must not share a place.
  static constexpr std::size_t kRingMask = 2 * 8192 - 1;

  template <bool kKeep>
  int Advance(std::size_t position, int max_depth, int nice_length, const std::uint32_t* slot_prices,
              MatchCandidate* out);

  const InputWindow& window_;
  std::size_t hashable_end_;                // positions with 3 bytes left
  std::vector<std::int32_t> roots_;         // per 3-byte hash: the newest position, -1 for none
  std::vector<std::int32_t> children_;      // per ring place: the smaller and the greater subtree
  std::vector<std::int32_t> short_newest_;  // per 2-byte hash: the newest position
};

} // namespace vorrin
