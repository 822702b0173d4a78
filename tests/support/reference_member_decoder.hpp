// The member decoder in its plainest form, the yardstick for the decoder's own: the plain
// bit reader, the reference build at every rebuild point (the first one included), the
// walk one bit per level, and a window that puts and fetches one byte at a time, writing
// 32768 bytes whenever it holds 40960 and a byte more is put.
#pragma once

#include <cstdint>
#include <cstring>

#include "container/block_stream.hpp"
#include "container/byte_sink.hpp"
#include "container/fault.hpp"
#include "container/member_format.hpp"
#include "tests/support/reference_bit_reader.hpp"
#include "tests/support/reference_tree.hpp"

namespace vorrin::test {

class ReferenceMemberDecoder {
public:
  ReferenceMemberDecoder(BlockStream& stream, FaultSink& faults)
      : stream_(stream), faults_(faults), bits_(stream) {}

  void DecodeMember(std::int32_t size, ByteSink* sink) {
    sink_ = sink;
    base_ = 0;
    written_ = 0;
    bits_.Reset();
    literal_length_tree_.Reset();
    distance_tree_.Reset();
    std::int64_t produced = 0;
    std::int32_t k = 0;
    while (produced < size) {
      if (RebuildDue(k)) {
        literal_length_tree_.Build();
        distance_tree_.Build();
      }
      const std::int32_t s = WalkToSymbol(literal_length_tree_, bits_);
      literal_length_tree_.Count(s);
      if (s < kFirstLengthSymbol) {
        Put(static_cast<std::uint8_t>(s));
        ++produced;
      } else {
        const std::int32_t length = s == kLongLengthSymbol
                                        ? kLongLengthBase + static_cast<std::int32_t>(bits_.ReadBits(kLongLengthBits))
                                        : ShortMatchLength(s);
        const std::int32_t slot = WalkToSymbol(distance_tree_, bits_);
        distance_tree_.Count(slot);
        const std::int32_t distance = Distance(slot, bits_.ReadBits(kDistanceLowBits));
        if (distance > produced) faults_.Raise({Fault::BadMatch, stream_.CurrentBlock()});
        for (std::int32_t i = 0; i < length; ++i) Put(Fetch(produced - distance + i));
        produced += length;
      }
      ++k;
    }
  }

  void FinalFlush() {
    if (sink_ != nullptr && written_ > base_) sink_->Write(buffer_, static_cast<std::size_t>(written_ - base_));
  }

private:
  static constexpr std::int64_t kWindow = 40960;
  static constexpr std::int64_t kFlush = 32768;

  void Put(std::uint8_t byte) {
    if (written_ - base_ >= kWindow) {
      if (sink_ != nullptr) sink_->Write(buffer_, kFlush);
      std::memmove(buffer_, buffer_ + kFlush, kWindow - kFlush);
      base_ += kFlush;
    }
    buffer_[written_ - base_] = byte;
    ++written_;
  }
  std::uint8_t Fetch(std::int64_t position) const { return buffer_[position - base_]; }

  BlockStream& stream_;
  FaultSink& faults_;
  ReferenceBitReader bits_;
  ReferenceTree literal_length_tree_;
  ReferenceTree distance_tree_;
  ByteSink* sink_ = nullptr;
  std::int64_t base_ = 0;
  std::int64_t written_ = 0;
  std::uint8_t buffer_[kWindow] = {};
};

} // namespace vorrin::test
