// Every expander program carries its own length in a length record: the 12-byte tag
// "<VorrinCore>", then the length in 4 bytes, little-endian. The program is built with
// zeros there; cmake/stamp_core_size.py writes the program's file length into them after
// linking. A self-extracting file's archive starts right after that many bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vorrin {

inline constexpr std::string_view kLengthRecordTag = "<VorrinCore>";
inline constexpr std::size_t kLengthRecordSize = kLengthRecordTag.size() + 4;

// The record as an expander is built with it: the tag, then four zero bytes.
struct LengthRecordBytes {
  unsigned char bytes[kLengthRecordSize];
};
constexpr LengthRecordBytes UnstampedLengthRecord() {
  LengthRecordBytes record{};
  for (std::size_t i = 0; i < kLengthRecordTag.size(); ++i)
    record.bytes[i] = static_cast<unsigned char>(kLengthRecordTag[i]);
  return record;
}

// The length in the first record found at or after `from`, and where that record starts.
struct LengthRecord {
  std::size_t position = 0;
  std::uint32_t length = 0;
};
std::optional<LengthRecord> FindLengthRecord(std::span<const std::uint8_t> bytes,
                                             std::size_t from = 0);

} // namespace vorrin
