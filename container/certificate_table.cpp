#include "container/certificate_table.hpp"

namespace vorrin {
namespace {

constexpr std::int32_t kNewHeaderPointer = 0x3C; // where the DOS header keeps the PE header's offset
constexpr std::int32_t kFarthestHeader = 1 << 20;  // beyond this, no header of a program stands
constexpr std::int32_t kOptionalHeader = 24;       // after "PE\0\0" and the COFF file header
constexpr std::int32_t kSecurityEntry = 4 * 8;     // the fifth 8-byte entry of the data directory
constexpr std::int32_t kLongestPadding = 7;
constexpr std::uint32_t kCertificateHeaderSize = 8; // length, revision, type

// The optional header's magic numbers, and where its data directory starts in each.
constexpr std::uint32_t kPe32 = 0x10B, kPe32Plus = 0x20B;
constexpr std::int32_t kPe32Directory = 96, kPe32PlusDirectory = 112;

// A little-endian number of `count` bytes (at most 4) at `position`.
bool ReadNumber(PositionedReader& file, std::int32_t position, std::uint32_t count, std::uint32_t& value) {
  std::uint8_t bytes[4];
  if (!file.ReadAt(position, bytes, count)) return false;
  value = 0;
  while (count > 0) value = (value << 8) | bytes[--count];
  return true;
}

} // namespace

std::optional<CertificateTable> FindCertificateTable(PositionedReader& file) {
  std::uint32_t mz = 0, pe = 0, signature = 0, magic = 0, optional_size = 0, entries = 0;
  if (!ReadNumber(file, 0, 2, mz) || mz != 0x5A4D /* "MZ" */ || !ReadNumber(file, kNewHeaderPointer, 4, pe) ||
      pe > kFarthestHeader || !ReadNumber(file, static_cast<std::int32_t>(pe), 4, signature) ||
      signature != 0x4550 /* "PE\0\0" */)
    return std::nullopt;
  const auto optional = static_cast<std::int32_t>(pe) + kOptionalHeader;
  if (!ReadNumber(file, optional - 4, 2, optional_size) || !ReadNumber(file, optional, 2, magic) ||
      (magic != kPe32 && magic != kPe32Plus))
    return std::nullopt;
  const std::int32_t entry = (magic == kPe32 ? kPe32Directory : kPe32PlusDirectory) + kSecurityEntry;
  // The directory must hold the entry: NumberOfRvaAndSizes stands right before it, and
  // the file header gives the optional header's size.
  CertificateTable table;
  table.entry_position = optional + entry;
  if (!ReadNumber(file, optional + entry - kSecurityEntry - 4, 4, entries) || entries <= kSecurityEntry / 8 ||
      optional_size < static_cast<std::uint32_t>(entry + 8) ||
      !ReadNumber(file, table.entry_position, 4, table.offset) ||
      !ReadNumber(file, table.entry_position + 4, 4, table.size) || (table.offset == 0 && table.size == 0))
    return std::nullopt;
  return table;
}

bool OnlySignatureFollows(PositionedReader& file, std::int32_t content_end, std::int32_t length) {
  if (content_end < 0 || content_end >= length) return false;
  const std::optional<CertificateTable> table = FindCertificateTable(file);
  if (!table || table->size < kCertificateHeaderSize ||
      table->offset != static_cast<std::uint32_t>(length) - table->size)
    return false;
  // From here on the table lies inside the file: its offset is below `length`.
  const std::int32_t padding = static_cast<std::int32_t>(table->offset) - content_end;
  if (padding < 0 || padding > kLongestPadding) return false;
  for (std::int32_t at = content_end; at < content_end + padding; ++at) {
    std::uint32_t byte = 0;
    if (!ReadNumber(file, at, 1, byte) || byte != 0) return false;
  }
  return true;
}

bool CertificateTableWellFormed(PositionedReader& file, const CertificateTable& table) {
  constexpr int kMostEntries = 16;
  const std::uint64_t end = std::uint64_t{table.offset} + table.size;
  std::uint64_t at = table.offset;
  for (int entry = 0; entry < kMostEntries; ++entry) {
    std::uint32_t length = 0, revision = 0, type = 0;
    if (at + kCertificateHeaderSize > end || end > 0x7FFFFFFF ||
        !ReadNumber(file, static_cast<std::int32_t>(at), 4, length) ||
        !ReadNumber(file, static_cast<std::int32_t>(at) + 4, 2, revision) ||
        !ReadNumber(file, static_cast<std::int32_t>(at) + 6, 2, type))
      return false;
    if (length < kCertificateHeaderSize || length > end - at || (revision != 0x0100 && revision != 0x0200) ||
        type < 1 || type > 4)
      return false;
    at += (std::uint64_t{length} + 7) & ~std::uint64_t{7};
    if (at >= end) return true;
  }
  return false;
}

} // namespace vorrin
