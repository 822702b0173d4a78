// The bytes of the member being decoded: the recent history that matches copy from, and
// the older bytes on their way to the sink. When the 40960-byte buffer is full, its first
// 32768 bytes go out as one write and its last 8192 stay behind as history, which is as
// far back as any match reaches. A skipped member (no sink) takes the same steps, flushes
// included, and writes nothing.
#pragma once

#include <cstdint>
#include <cstring>

#include "container/byte_sink.hpp"
#include "container/member_format.hpp"

namespace vorrin {

class MemberDecoder;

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
    flushed_ = 0;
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

  // Bytes put so far in this member.
  std::int64_t Produced() const { return flushed_ + fill_; }

private:
  friend class MemberDecoder;

  // Copies of matches may write up to this many bytes past their end, which later bytes
  // overwrite: room for them behind the buffer.
  static constexpr std::int32_t kCopySlack = 16;

  void Flush();

  // out[0, length) := out[-distance, length - distance) as copied one byte at a time from
  // the front, so that an overlapping match repeats its pattern; writes up to 15 bytes past
  // the end. `distance` 1 to 8192, with as many bytes before `out`.
  static void CopyForward(std::uint8_t* out, std::int32_t distance, std::int32_t length) {
    std::uint8_t* const end = out + length;
    const std::uint8_t* from = out - distance;
    if (distance >= 16) {
      // Every 16 bytes read lie before the 16 written.
      do {
        std::memcpy(out, from, 16);
        out += 16;
        from += 16;
      } while (out < end);
      return;
    }
    if (distance < 8) {
      // The bytes repeat with `distance`, and so with any multiple of it: the first bytes
      // one at a time, up to a multiple of at least 8 back; from there on 8 at a time.
      const std::int32_t period = distance * ((8 + distance - 1) / distance);
      for (std::int32_t i = 0; i < period - distance; ++i) out[i] = from[i];
      out += period - distance;
      from = out - period;
    }
    do {
      std::memcpy(out, from, 8);
      out += 8;
      from += 8;
    } while (out < end);
  }

  ByteSink* sink_ = nullptr;
  std::int64_t flushed_ = 0; // bytes of this member written out of the buffer
  std::int32_t fill_ = 0;     // bytes held in the buffer
  std::uint8_t buffer_[kWindowSize + kCopySlack] = {};
};

} // namespace vorrin
