#include "archive/archive_locator.hpp"

#include <algorithm>
#include <span>
#include <vector>

#include "archive/archive_fault.hpp"
#include "archive/program_end.hpp"
#include "container/block_stream.hpp"
#include "container/certificate_table.hpp"
#include "container/length_record.hpp"

namespace vorrin {
namespace {

constexpr std::int64_t kLargestArchiveFile = 0x7FFFFFFF;

// After the preamble come blocks of 4098 bytes and a last one of 3 to 4098 bytes.
bool BlocksFit(std::int64_t rest) {
  const std::int64_t tail = rest % kBlockSize;
  return rest >= 3 && tail != 1 && tail != 2;
}

// Passes over the bytes up to the next zero byte and that byte, keeping none of them:
// false when the file ends first. A byte at a time, as the strings are read: the reads go
// on where the last one ended, so the file's own buffering serves them.
bool SkipToZero(InputReader& file) {
  for (;;) {
    std::uint8_t byte = 1;
    std::uint32_t got = 0;
    if (!file.Read(&byte, 1, got) || got == 0) return false;
    if (byte == 0) return true;
  }
}

// The preamble at `offset`, read up to the first block, its comment and launch name only
// passed over (ReadStrings reads them once the preamble is whole, so a comment without an
// end is never held): false when there is none.
bool ReadPreambleAt(InputReader& file, std::int64_t offset, ArchiveLocation& location) {
  const std::int64_t length = file.length();
  if (offset < 0 || offset + 4 > length || length > kLargestArchiveFile) return false;
  if (!file.Seek(offset)) return false;
  ThrowingFormatFaults faults;
  location.offset = offset;
  try {
    location.preamble.stored_total_size = ReadStoredTotalSize(file, faults);
    location.content_end = location.preamble.stored_total_size;
    // A signed file: the archive ends where the signature (with its padding) begins.
    if (location.content_end != length &&
        (location.content_end < offset + 4 ||
         !OnlySignatureFollows(file, static_cast<std::int32_t>(location.content_end), static_cast<std::int32_t>(length)) ||
         !file.Seek(offset + 4)))
      return false;
    if (!SkipToZero(file) || !SkipToZero(file)) return false;
    location.preamble.password = ReadPasswordRecord(file, faults);
  } catch (const FormatFault&) {
    return false;
  }
  location.blocks_start = file.Position();
  return BlocksFit(location.content_end - location.blocks_start);
}

// The comment and the launch name of an archive taken at `location`.
bool ReadStrings(InputReader& file, ArchiveLocation& location) {
  ThrowingFormatFaults faults;
  try {
    if (!file.Seek(location.offset + 4)) return false;
    location.preamble.comment = ReadRawString(file, faults);
    location.preamble.launch_name = ReadRawString(file, faults);
  } catch (const FormatFault&) {
    return false;
  }
  return true;
}

// Whether the program in front, which ends at `end`, carries a length record that names
// that end: an expander of this system, whose archive's stored size is then worth telling.
// Read once, in pieces; a record may span two of them.
bool NamesItsOwnEnd(InputReader& file, std::int64_t end) {
  constexpr std::int64_t kPiece = 1 << 16;
  constexpr std::int64_t kOverlap = static_cast<std::int64_t>(kLengthRecordSize) - 1;
  std::vector<std::uint8_t> piece;
  for (std::int64_t start = 0; start + static_cast<std::int64_t>(kLengthRecordSize) <= end; start += kPiece - kOverlap) {
    piece.resize(static_cast<std::size_t>(std::min(kPiece, end - start)));
    if (!file.ReadAt(static_cast<std::int32_t>(start), piece.data(), static_cast<std::uint32_t>(piece.size())))
      return false;
    const std::span<const std::uint8_t> bytes(piece);
    for (auto record = FindLengthRecord(bytes); record; record = FindLengthRecord(bytes, record->position + 1))
      if (record->length == end) return true;
    if (start + static_cast<std::int64_t>(piece.size()) >= end) break;
  }
  return false;
}

// Where the program in front is one of this system's expanders (it names its own end), the
// size stored at that end tells whether the file was cut short or extended. Another
// program's bytes there tell nothing: the file is then no self-extracting file of this
// system.
LocatedArchive ExplainAbsence(InputReader& file, std::optional<std::int64_t> program_end) {
  LocatedArchive result;
  if (!program_end || *program_end + 4 > file.length() || !file.Seek(*program_end)) return result;
  ThrowingFormatFaults faults;
  try {
    result.recorded_size = ReadStoredTotalSize(file, faults);
  } catch (const FormatFault&) {
    return result;
  }
  ArchiveAbsence absence = ArchiveAbsence::NotFound;
  if (result.recorded_size > file.length()) absence = ArchiveAbsence::CutShort;
  else if (result.recorded_size > *program_end && result.recorded_size < file.length())
    absence = ArchiveAbsence::LongerThanArchive;
  if (absence != ArchiveAbsence::NotFound && NamesItsOwnEnd(file, *program_end)) result.absence = absence;
  return result;
}

} // namespace

std::optional<ArchiveLocation> ArchiveAt(InputReader& file, std::int64_t offset) {
  ArchiveLocation location;
  if (!ReadPreambleAt(file, offset, location) || !ReadStrings(file, location)) return std::nullopt;
  return location;
}

LocatedArchive LocateArchive(InputReader& file, std::optional<std::int64_t> forced) {
  LocatedArchive result;
  if (forced) {
    result.location = ArchiveAt(file, *forced);
    result.absence = ArchiveAbsence::NotAtOffset;
  } else {
    // Only where the program in front ends: any other place would be a guess inside other
    // data, which holds what looks like a preamble often enough.
    const std::optional<std::int64_t> program_end = ProgramEnd(file, file.length());
    if (program_end) result.location = ArchiveAt(file, *program_end);
    if (!result.location) result = ExplainAbsence(file, program_end);
  }
  if (result.location) file.EndContentAt(result.location->content_end);
  return result;
}

SignatureState SignatureAfter(InputReader& file, const ArchiveLocation& location) {
  if (location.content_end >= file.length()) return SignatureState::None;
  const auto table = FindCertificateTable(file);
  return table && CertificateTableWellFormed(file, *table) ? SignatureState::WellFormed : SignatureState::Unrecognised;
}

} // namespace vorrin
