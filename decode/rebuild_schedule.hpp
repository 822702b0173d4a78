// When both code trees are built again: before the member's LiteralLengthTree symbol
// number k for k = 0, 256, ..., 1792, then for every multiple of 1024 from 2048 on.
#pragma once

#include <cstdint>

namespace vorrin {

constexpr bool RebuildDue(std::int32_t k) {
  return k % 256 == 0 && (k < 2048 || k % 1024 == 0);
}

// The first k after `k` at which a rebuild is due: the symbols up to it are decoded with
// the code words in force.
constexpr std::int64_t NextRebuild(std::int64_t k) {
  return k < 2048 ? (k / 256 + 1) * 256 : (k / 1024 + 1) * 1024;
}

} // namespace vorrin
