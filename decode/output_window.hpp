// The bytes of the member being decoded: the recent history that matches copy from, and
// the older bytes on their way to the sink. When the 40960-byte buffer is full, its first
// 32768 bytes go out as one write and its last 8192 stay behind as history, which is as
// far back as any match reaches. A skipped member (no sink) takes the same steps, flushes
// included, and writes nothing.
#pragma once

#include <cstdint>

#include "container/byte_sink.hpp"
#include "container/member_format.hpp"

namespace vorrin {

inline constexpr std::int32_t kWindowSize = 40960;
inline constexpr std::int32_t kFlushSize = 32768;
inline constexpr std::int32_t kHistorySize = kWindowSize - kFlushSize;
static_assert(kHistorySize == kMaxDistance, "the history kept is as far back as a match reaches");

class OutputWindow {
public:
  // Start of a member; `sink` null for a skipped member. The buffer keeps its old bytes,
  // which no match of the member reaches.
  void Reset(ByteSink* sink) {
    sink_ = sink;
    fill_ = 0;
  }

  void Put(std::uint8_t byte) {
    if (fill_ >= kWindowSize) Flush();
    buffer_[fill_++] = byte;
  }

  // `length` bytes, each a copy of the byte `distance` places before it: a match, which
  // may overlap itself. `distance` must be 1 to 8192 and reach no further back than the
  // member's first byte.
  void CopyMatch(std::int32_t distance, std::int32_t length);

  // Writes every byte still held; nothing for an empty member or without a sink.
  void FinalFlush();

private:
  void Flush();

  ByteSink* sink_ = nullptr;
  std::int32_t fill_ = 0; // bytes held in the buffer
  std::uint8_t buffer_[kWindowSize] = {};
};

} // namespace vorrin
