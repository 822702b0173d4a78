#include "encode/match_finder.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#include "container/member_format.hpp"

namespace vorrin {

MatchFinder::MatchFinder(const InputWindow& window)
    : window_(window),
      hashable_end_(window.size() >= 3 ? window.size() - 2 : 0),
      head_(std::size_t{1} << kHashBits, -1),
      previous_(kChainMask + 1, -1) {}

namespace {

std::uint16_t Load16(const std::uint8_t* p) {
  std::uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

} // namespace

MatchCandidate MatchFinder::Find(std::size_t position, int max_chain, int nice_length,
                                 int longer_than) const {
  MatchCandidate best;
  if (position >= hashable_end_) return best;
  const int limit = static_cast<int>(std::min<std::size_t>(kMaxMatchLength, window_.size() - position));
  int best_length = std::max(longer_than, kMinLength - 1);
  if (best_length >= limit) return best;
  const std::uint8_t* here = window_.At(position);
  // The oldest position in reach; never below 0, so that it also stops at a chain's end (-1).
  const std::int32_t oldest = position > kMaxDistance ? static_cast<std::int32_t>(position) - kMaxDistance : 0;

  std::int32_t candidate = head_[Hash(position)];
  for (int tries = max_chain; candidate >= oldest && tries > 0; --tries) {
    const std::uint8_t* there = window_.At(static_cast<std::size_t>(candidate));
    // Only a match longer than the best so far counts: test the two bytes that would end
    // it first, then the two it starts with.
    if (Load16(there + best_length - 1) == Load16(here + best_length - 1) && Load16(there) == Load16(here)) {
      const int length = CommonLength(there, here, 0, limit);
      if (length > best_length) {
        best_length = length;
        best = {length, static_cast<int>(position - static_cast<std::size_t>(candidate))};
        if (length >= nice_length || length >= limit) break;
      }
    }
    candidate = previous_[static_cast<std::size_t>(candidate) & kChainMask];
  }
  return best;
}

} // namespace vorrin
