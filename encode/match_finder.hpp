// Finds earlier occurrences of the bytes at a position within the last 8192 bytes for the
// greedy and lazy parses: hash chains over 3-byte prefixes. Positions are added in increasing order; a search at
// a position sees exactly the positions added before it. The bytes come from an
// InputWindow, which must hold the 8192 bytes before a searched position and the longest
// match's length after it (or up to the member's end).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "container/member_format.hpp"
#include "encode/input_window.hpp"

namespace vorrin {

struct MatchCandidate {
  int length = 0; // 0: none found
  int distance = 0;
};

// How many bytes from `a` and `b` on are equal, up to `limit`; from `from` on, the bytes
// before it being known to be equal.
inline int CommonLength(const std::uint8_t* a, const std::uint8_t* b, int from, int limit) {
  int n = from;
  if constexpr (std::endian::native == std::endian::little) {
    // Eight bytes at a time; the first differing byte is the lowest differing one.
    while (n + 8 <= limit) {
      std::uint64_t x, y;
      std::memcpy(&x, a + n, 8);
      std::memcpy(&y, b + n, 8);
      if (x != y) return n + std::countr_zero(x ^ y) / 8;
      n += 8;
    }
  }
  while (n < limit && a[n] == b[n]) ++n;
  return n;
}

class MatchFinder {
public:
  static constexpr int kMinLength = 3;

  explicit MatchFinder(const InputWindow& window);

  // Adds every position below `position` that is neither added nor skipped yet.
  void InsertUpTo(std::size_t position) {
    const std::size_t end = position < hashable_end_ ? position : hashable_end_;
    for (; next_insert_ < end; ++next_insert_) Insert(next_insert_);
    if (next_insert_ < position) next_insert_ = position;
  }
  // Leaves the positions below `position` out of the chains: faster, fewer matches found.
  void SkipTo(std::size_t position) {
    if (next_insert_ < position) next_insert_ = position;
  }

  // The longest match longer than `longer_than` for the bytes at `position`, trying at most
  // `max_chain` earlier positions and stopping at the first of `nice_length` or more.
  // Length 0 when there is none of at least kMinLength.
  MatchCandidate Find(std::size_t position, int max_chain, int nice_length, int longer_than) const;

private:
  static constexpr int kHashBits = 15;
  static constexpr std::size_t kChainMask = kMaxDistance - 1; // ring of the window's positions

  std::uint32_t Hash(std::size_t position) const {
    const std::uint8_t* p = window_.At(position);
    std::uint32_t key;
    if (std::endian::native == std::endian::little && position + 4 <= window_.size()) {
      // One load of four bytes, the fourth masked off: the same key as below.
      std::memcpy(&key, p, 4);
      key &= 0xFFFFFFu;
    } else {
      key = std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16;
    }
    return (key * 2654435761u) >> (32 - kHashBits);
  }
  void Insert(std::size_t position) {
    const std::uint32_t h = Hash(position);
    previous_[position & kChainMask] = head_[h];
    head_[h] = static_cast<std::int32_t>(position);
  }

  const InputWindow& window_;
  std::size_t hashable_end_; // positions with 3 bytes left
  std::size_t next_insert_ = 0;
  std::vector<std::int32_t> head_;     // newest position per hash, -1 for none
  std::vector<std::int32_t> previous_; // next older position with the same hash
};

} // namespace vorrin
