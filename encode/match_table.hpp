// The match candidates of a stretch of positions, found once and kept while the optimal
// parser prices the stretch again and again under the trees of successive rebuilds.
// Positions are searched in increasing order; the table slides forward as tokens go out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "encode/tree_match_finder.hpp"

namespace vorrin {

class MatchTable {
public:
  // `max_depth` and `nice_length` as for TreeMatchFinder::FindCheapest. Inside a match of
  // `nice_length` or more the positions are not searched: each gets the rest of that match
  // as its only candidate, for as long as the rest is still that long.
  // The positions from `start` on are searched; those the window holds before it go into
  // the trees first, as the history a search reaches back to.
  MatchTable(const InputWindow& window, int max_depth, int nice_length, std::size_t start);

  // Drops the positions below `position`, which no parse will start from again.
  void DropBefore(std::size_t position);
  // Makes the candidates of every position below `position` available, their distances
  // priced by `slot_prices` (bits per distance slot). The window must hold what
  // TreeMatchFinder needs for each of them.
  void SearchUpTo(std::size_t position, const std::uint32_t* slot_prices);

  // Candidates at `position` (searched, not dropped): lengths and prices rising.
  std::span<const MatchCandidate> At(std::size_t position) const {
    const std::size_t i = position - base_;
    return {pool_.data() + offsets_[i], pool_.data() + offsets_[i + 1]};
  }

private:
  std::size_t size_;
  TreeMatchFinder finder_;
  int max_depth_;
  int nice_length_;
  std::size_t base_ = 0;         // first position held
  std::size_t searched_end_ = 0; // positions below it are held
  MatchCandidate long_match_;    // the last match of nice_length or more, as at searched_end_
  std::vector<MatchCandidate> pool_;
  std::vector<std::uint32_t> offsets_; // per held position, into pool_; one more at the end
};

} // namespace vorrin
