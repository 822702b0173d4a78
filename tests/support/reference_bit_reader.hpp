// The bit reader in its plainest form, the yardstick for the decoder's own: one byte at a
// time from the block stream, taken when its first bit is needed, nothing held but the
// rest of that byte.
#pragma once

#include <cstdint>

#include "container/block_stream.hpp"

namespace vorrin::test {

class ReferenceBitReader {
public:
  explicit ReferenceBitReader(BlockStream& stream) : stream_(stream) {}

  void Reset() { taken_ = 0; }

  std::uint32_t ReadBit() {
    if (taken_ == 0) current_ = stream_.ReadByte();
    const std::uint32_t bit = current_ & 1u;
    current_ >>= 1;
    taken_ = (taken_ + 1) % 8;
    return bit;
  }

  std::uint32_t ReadBits(int n) {
    std::uint32_t value = 0;
    for (int i = 0; i < n; ++i) value |= ReadBit() << i;
    return value;
  }

  int BitsTaken() const { return taken_; }

private:
  BlockStream& stream_;
  std::uint32_t current_ = 0;
  int taken_ = 0;
};

} // namespace vorrin::test
