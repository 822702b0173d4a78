#include "decode/member_decoder.hpp"

#include "container/member_format.hpp"
#include "platform/code_size.hpp"

namespace vorrin {

MemberDecoder::MemberDecoder(BlockStream& stream, FaultSink& faults)
    : stream_(stream), faults_(faults), bits_(stream) {
  first_tree_.BuildFast();
  first_lookup_.Take(first_tree_);
}

template <bool Compact>
void MemberDecoder::DecodeMember(std::int32_t size, ByteSink* sink) {
  window_.Reset(sink);
  bits_.Reset();
  literal_length_tree_.Reset();
  distance_tree_.Reset();
  // The build for symbol 0: all counts 1, Ranks the identity, which it leaves unchanged.
  literal_length_ = distance_ = &first_lookup_;
  if constexpr (Compact) {
    // A symbol at a time, with both builds wherever they are due. A member has fewer
    // symbols than bytes, so k fits 32 bits.
    for (std::int32_t k = 0; window_.Produced() < size; ++k) {
      if (k > 0 && RebuildDue(k)) {
        literal_length_tree_.BuildFast();
        distance_tree_.BuildFast();
        literal_length_lookup_.Take(literal_length_tree_);
        distance_lookup_.Take(distance_tree_);
        literal_length_ = &literal_length_lookup_;
        distance_ = &distance_lookup_;
      }
      // Bits at hand from the block in memory, which shows nothing (see BitReader): most
      // symbols then need no byte loaded one at a time.
      bits_.Refill();
      DecodeSymbolCarefully();
    }
    bits_.Finish();
    return;
  }
  std::int64_t k = 0;
  while (window_.Produced() < size) {
    if (k > 0 && RebuildDue(static_cast<std::int32_t>(k))) {
      literal_length_tree_.BuildFast();
      distance_tree_.BuildFast();
      // A table costs about as much as walking a hundred words: a tree that is expected to
      // decode fewer before the next build is walked. At the member's rate so far, the
      // rest of the member holds rest * k / produced literal/length symbols, and `matches`
      // of every k of them are followed by a distance. (The symbols are the same either
      // way; only the time differs.)
      const std::int64_t produced = window_.Produced();
      const std::int64_t rest = size - produced;
      const std::int64_t until_build = NextRebuild(k) - k;
      const std::int64_t matches = distance_tree_.Total() - kCodeSymbols;
      const auto take = [](SymbolLookup& lookup, const CodeTree& tree, bool walk) {
        if (walk)
          lookup.TakeForWalking(tree);
        else
          lookup.Take(tree);
      };
      take(literal_length_lookup_, literal_length_tree_, rest * k < kWalkBelow * produced);
      take(distance_lookup_, distance_tree_,
           rest * matches < kWalkBelow * produced || until_build * matches < kWalkBelow * k);
      literal_length_ = &literal_length_lookup_;
      distance_ = &distance_lookup_;
    }
    k = DecodeRun(size, k, NextRebuild(k));
  }
  bits_.Finish();
}

template void MemberDecoder::DecodeMember<false>(std::int32_t size, ByteSink* sink);
template void MemberDecoder::DecodeMember<true>(std::int32_t size, ByteSink* sink);

void MemberDecoder::BadMatch() { faults_.Raise({Fault::BadMatch, stream_.CurrentBlock()}); }

void MemberDecoder::DecodeSymbolCarefully() {
  const std::int32_t s = literal_length_->DecodeSymbol(bits_);
  literal_length_tree_.Count(s);
  if (s < kFirstLengthSymbol) {
    window_.Put(static_cast<std::uint8_t>(s));
    return;
  }
  const std::int32_t length =
      s == kLongLengthSymbol ? kLongLengthBase + static_cast<std::int32_t>(bits_.ReadBits(kLongLengthBits))
                             : ShortMatchLength(s);
  const std::int32_t slot = distance_->DecodeSymbol(bits_);
  distance_tree_.Count(slot);
  const std::int32_t distance = Distance(slot, bits_.ReadBits(kDistanceLowBits));
  // The format has no match before the member's first byte; refusing one keeps every
  // copy inside the window.
  if (distance > window_.Produced()) BadMatch();
  window_.CopyMatch(distance, length);
}

// The fast path, for as long as 8 bytes of the current block are left: a symbol then has
// at least 56 bits at hand, and the longest that the tables decode (a length word, its
// 12-bit field, a distance word and its 4-bit field: 11 + 12 + 11 + 4) takes 38. Bits and
// the window's fill are kept in locals and put back before anything else looks at them.
VORRIN_COMPILED_FOR_SPEED
std::int64_t MemberDecoder::DecodeRun(std::int64_t size, std::int64_t k, std::int64_t stop) {
  std::uint8_t* const buffer = window_.buffer_;
  std::uint8_t* const full = buffer + kWindowSize;
  std::uint8_t* out = buffer + window_.fill_;
  std::int64_t base = window_.flushed_;
  std::uint64_t bits = bits_.bits_;
  int count = bits_.count_;
  const std::uint8_t* next = bits_.next_;
  const std::uint8_t* end = bits_.end_;
  const SymbolLookup& ll = *literal_length_;
  const SymbolLookup& dt = *distance_;

  // The three steps are inlined even in a build for size: made calls, they would keep the
  // bits and the window's fill in memory instead of registers, for every symbol.
  const auto save = [&]() __attribute__((always_inline)) {
    window_.fill_ = static_cast<std::int32_t>(out - buffer);
    bits_.bits_ = bits;
    bits_.count_ = count;
    bits_.next_ = next;
  };
  // The member ends once `out` reaches member_end.
  std::uint8_t* member_end = nullptr;
  const auto find_member_end = [&]() __attribute__((always_inline)) {
    const std::int64_t room = size - base;
    member_end = room <= 0 ? buffer : room <= kWindowSize ? buffer + room : full + 1;
  };
  const auto load = [&]() __attribute__((always_inline)) {
    out = buffer + window_.fill_;
    base = window_.flushed_;
    bits = bits_.bits_;
    count = bits_.count_;
    next = bits_.next_;
    end = bits_.end_;
    find_member_end();
  };
  find_member_end();

  std::int64_t left = stop - k; // symbols until the next build
  for (; left > 0 && out < member_end; --left) {
    if (end - next < 8) {
      save();
      DecodeSymbolCarefully();
      load();
      continue;
    }
    {
      std::uint64_t word;
      std::memcpy(&word, next, sizeof word);
      bits |= BitReader::LittleEndian(word) << count;
      next += (63 - count) >> 3;
      count |= 56;
    }
    SymbolLookup::Entry e = ll.Find(bits);
    if (e & SymbolLookup::kGoesOn) {
      save();
      DecodeSymbolCarefully();
      load();
      continue;
    }
    const std::int32_t s = SymbolLookup::Symbol(e);
    bits >>= SymbolLookup::Length(e);
    count -= SymbolLookup::Length(e);
    literal_length_tree_.Count(s);
    if (s < kFirstLengthSymbol) {
      if (out == full) {
        save();
        window_.Flush();
        load();
      }
      *out++ = static_cast<std::uint8_t>(s);
      continue;
    }
    std::int32_t length = ShortMatchLength(s);
    if (s == kLongLengthSymbol) {
      length = kLongLengthBase + static_cast<std::int32_t>(bits & ((1u << kLongLengthBits) - 1));
      bits >>= kLongLengthBits;
      count -= kLongLengthBits;
    }
    e = dt.Find(bits);
    std::int32_t distance;
    if (e & SymbolLookup::kGoesOn) {
      // A word longer than the tables: on one bit at a time, loading bytes as needed.
      bits >>= SymbolLookup::Length(e);
      count -= SymbolLookup::Length(e);
      save();
      const std::int32_t slot = dt.WalkOn(bits_, SymbolLookup::Symbol(e));
      distance_tree_.Count(slot);
      distance = Distance(slot, bits_.ReadBits(kDistanceLowBits));
      load();
    } else {
      const std::int32_t slot = SymbolLookup::Symbol(e);
      bits >>= SymbolLookup::Length(e);
      count -= SymbolLookup::Length(e);
      distance_tree_.Count(slot);
      distance = Distance(slot, static_cast<std::uint32_t>(bits) & ((1u << kDistanceLowBits) - 1));
      bits >>= kDistanceLowBits;
      count -= kDistanceLowBits;
    }
    if (distance > base + (out - buffer)) {
      save();
      BadMatch();
    }
    if (length <= full - out) {
      OutputWindow::CopyForward(out, distance, length);
      out += length;
    } else {
      save();
      window_.CopyMatch(distance, length);
      load();
    }
  }
  save();
  return stop - left;
}

} // namespace vorrin
