// Turns one file member's compressed data into its bytes (the coded form is told in
// container/member_format.hpp). One decoder serves a whole extraction; all its state has
// fixed size and is reset at the start of every member, so nothing carries over from the
// member before.
#pragma once

#include <cstdint>

#include "container/block_stream.hpp"
#include "container/byte_sink.hpp"
#include "container/fault.hpp"
#include "decode/bit_reader.hpp"
#include "decode/code_tree.hpp"
#include "decode/output_window.hpp"
#include "decode/symbol_lookup.hpp"
#include "platform/code_size.hpp"

namespace vorrin {

class MemberDecoder {
public:
  MemberDecoder(BlockStream& stream, FaultSink& faults);
  MemberDecoder(const MemberDecoder&) = delete;
  MemberDecoder& operator=(const MemberDecoder&) = delete;

  // Decodes symbols until at least `size` bytes are produced; a last match is produced
  // whole, even past `size`. A size of 0 or less reads nothing. `sink` null: the member is
  // skipped, decoded in full and written nowhere. A match reaching before the member's
  // first byte raises BadMatch.
  // `Compact`: every symbol by the careful path, and a table made after every build, with
  // the same result; the way of builds that weigh code size above speed, and tested
  // natively as well.
  template <bool Compact = platform::kCompactCode>
  void DecodeMember(std::int32_t size, ByteSink* sink);

  // Writes the bytes still held in the window: for a written member, after DecodeMember.
  void FinalFlush() { window_.FinalFlush(); }

private:
  // Fewer symbols than this expected before the next build: the tree is walked, not tabled.
  static constexpr std::int64_t kWalkBelow = 100;

  // Decodes symbols until the member's symbol number `stop` is next or `size` bytes are
  // produced; `k` symbols are decoded so far. Returns the new number of symbols.
  std::int64_t DecodeRun(std::int64_t size, std::int64_t k, std::int64_t stop);
  // One symbol, taking a byte from the stream only when the bits at hand run out, and
  // putting it through the window's own steps: where the fast path's conditions do not hold.
  void DecodeSymbolCarefully();
  void BadMatch();

  BlockStream& stream_;
  FaultSink& faults_;
  BitReader bits_;
  CodeTree literal_length_tree_;
  CodeTree distance_tree_;
  // The tree of the first build is the same for both trees of every member: it and its
  // table are made once.
  CodeTree first_tree_;
  SymbolLookup first_lookup_;
  SymbolLookup literal_length_lookup_;
  SymbolLookup distance_lookup_;
  const SymbolLookup* literal_length_ = &first_lookup_;
  const SymbolLookup* distance_ = &first_lookup_;
  OutputWindow window_;
};

} // namespace vorrin
