/*
 * Holds each searched position's candidates in one flat pool, with offsets_ giving one start per
 * held position plus an end mark, so a position's candidates lie between two neighbouring offsets;
 * SearchUpTo appends at the back and DropBefore cuts from the front.
 */
#include "encode/match_table.hpp"

#include <algorithm>

namespace vorrin {

MatchTable::MatchTable(const InputWindow& window, int max_depth, int nice_length, std::size_t start)
    : size_(window.size()), finder_(window), max_depth_(max_depth), nice_length_(nice_length), base_(start),
      searched_end_(start), offsets_{0} {
  // Positions before start only go into the trees as history; no candidates are kept for them.
  for (std::size_t p = window.start(); p < start; ++p) finder_.Skip(p, max_depth_, nice_length_);
}

void MatchTable::DropBefore(std::size_t position) {
  if (position <= base_) return;
  const std::size_t drop = std::min(position, searched_end_) - base_;
  const std::uint32_t first = offsets_[drop];
  pool_.erase(pool_.begin(), pool_.begin() + first);
  offsets_.erase(offsets_.begin(), offsets_.begin() + static_cast<std::ptrdiff_t>(drop));
  for (auto& offset : offsets_) offset -= first;
  base_ += drop;
}

void MatchTable::SearchUpTo(std::size_t position, const std::uint32_t* slot_prices) {
  position = std::min(position, size_);
  MatchCandidate found[TreeMatchFinder::kMaxCandidates];
  for (; searched_end_ < position; ++searched_end_) {
    // With nice_length 8, a match of length 10 gives the next two positions lengths 9 and 8 at the
    // same distance; the position after them is searched again.
    if (long_match_.length > nice_length_) {
      --long_match_.length;
      pool_.push_back(long_match_);
      finder_.Skip(searched_end_, max_depth_, nice_length_);
    } else {
      const int count = finder_.FindCheapest(searched_end_, max_depth_, nice_length_, slot_prices, found);
      pool_.insert(pool_.end(), found, found + count);
      long_match_ = count > 0 && found[count - 1].length >= nice_length_ ? found[count - 1] : MatchCandidate{};
    }
    offsets_.push_back(static_cast<std::uint32_t>(pool_.size()));
  }
}

} // namespace vorrin
