#include "archive/archive_locator.hpp"

#include <algorithm>
#include <set>
#include <span>
#include <vector>

#include "archive/archive_fault.hpp"
#include "container/block_stream.hpp"
#include "container/certificate_table.hpp"
#include "container/crc16.hpp"
#include "container/length_record.hpp"

namespace vorrin {
namespace {

constexpr std::int64_t kLargestArchiveFile = 0x7FFFFFFF;

// After the preamble come blocks of 4098 bytes and a last one of 3 to 4098 bytes.
bool BlocksFit(std::int64_t rest) {
  const std::int64_t tail = rest % kBlockSize;
  return rest >= 3 && tail != 1 && tail != 2;
}

bool FirstBlockHolds(InputReader& file, std::int64_t rest) {
  std::vector<std::uint8_t> block(static_cast<std::size_t>(std::min<std::int64_t>(rest, kBlockSize)));
  std::uint32_t got = 0;
  if (!file.Read(block.data(), static_cast<std::uint32_t>(block.size()), got) || got != block.size())
    return false;
  Crc16Register crc;
  crc.Feed(block.data(), block.size());
  return crc.Value() == 0;
}

// The lengths an archive file inside this file may have: the whole file, and for a signed
// file its length without the signature (one of up to 8, as the padding is zero bytes).
std::vector<std::int64_t> PossibleContentEnds(InputReader& file) {
  std::vector<std::int64_t> ends = {file.length()};
  if (file.length() > kLargestArchiveFile) return ends;
  const auto length = static_cast<std::int32_t>(file.length());
  if (const auto table = FindCertificateTable(file))
    for (std::int64_t end = table->offset; end >= 0 && end + 8 > table->offset; --end)
      if (OnlySignatureFollows(file, static_cast<std::int32_t>(end), length)) ends.push_back(end);
  return ends;
}

bool LittleEndianEquals(const std::uint8_t* bytes, std::int64_t value) {
  for (int i = 0; i < 4; ++i)
    if (bytes[i] != static_cast<std::uint8_t>(value >> (8 * i))) return false;
  return true;
}

class Scanner {
public:
  explicit Scanner(InputReader& file) : file_(file), ends_(PossibleContentEnds(file)) {}

  std::optional<ArchiveLocation> Try(std::int64_t offset, bool vouched) {
    if (!tried_.insert(offset).second) return std::nullopt;
    return ArchiveAt(file_, offset, vouched);
  }

  std::optional<ArchiveLocation> Scan() {
    const std::int64_t length = file_.length();
    constexpr std::int64_t kChunk = 1 << 20;
    constexpr std::int64_t kOverlap = static_cast<std::int64_t>(kLengthRecordSize) - 1;
    std::vector<std::uint8_t> chunk(static_cast<std::size_t>(std::min(kChunk, length)));
    for (std::int64_t start = 0; start < length;) {
      std::uint32_t got = 0;
      if (!file_.Seek(start) || !file_.Read(chunk.data(), static_cast<std::uint32_t>(chunk.size()), got) || got == 0)
        return std::nullopt;
      const std::int64_t n = got;
      const std::int64_t next = start + n >= length ? length : start + n - kOverlap;
      const std::span<const std::uint8_t> bytes(chunk.data(), static_cast<std::size_t>(n));
      // A length record inside the program says where its archive starts.
      for (auto record = FindLengthRecord(bytes); record && start + static_cast<std::int64_t>(record->position) < next;
           record = FindLengthRecord(bytes, record->position + 1)) {
        const std::int64_t at = start + static_cast<std::int64_t>(record->position);
        if (record->length <= at) continue;
        if (!program_length_) program_length_ = record->length;
        if (auto found = Try(record->length, true)) return found;
      }
      for (std::int64_t p = 0; start + p < next && p + 4 <= n; ++p)
        for (const std::int64_t end : ends_)
          if (LittleEndianEquals(chunk.data() + p, end))
            if (auto found = Try(start + p, false)) return found;
      start = next;
    }
    return std::nullopt;
  }

  // The archive's offset according to the first length record met, if any.
  std::optional<std::int64_t> program_length() const { return program_length_; }

private:
  InputReader& file_;
  std::vector<std::int64_t> ends_;
  std::set<std::int64_t> tried_;
  std::optional<std::int64_t> program_length_;
};

// Where the program's length record names an offset, the size stored there tells whether
// the file was cut short or extended.
LocatedArchive ExplainAbsence(InputReader& file, std::optional<std::int64_t> offset) {
  LocatedArchive result;
  if (!offset || *offset + 4 > file.length() || !file.Seek(*offset)) return result;
  ThrowingFormatFaults faults;
  try {
    result.recorded_size = ReadStoredTotalSize(file, faults);
  } catch (const FormatFault&) {
    return result;
  }
  if (result.recorded_size > file.length()) result.absence = ArchiveAbsence::CutShort;
  else if (result.recorded_size > *offset && result.recorded_size < file.length())
    result.absence = ArchiveAbsence::LongerThanArchive;
  return result;
}

} // namespace

std::optional<ArchiveLocation> ArchiveAt(InputReader& file, std::int64_t offset, bool vouched) {
  const std::int64_t length = file.length();
  if (offset < 0 || offset + 4 > length || length > kLargestArchiveFile) return std::nullopt;
  if (!file.Seek(offset)) return std::nullopt;
  ThrowingFormatFaults faults;
  ArchiveLocation location;
  location.offset = offset;
  try {
    location.preamble.stored_total_size = ReadStoredTotalSize(file, faults);
    location.content_end = location.preamble.stored_total_size;
    // A signed file: the archive ends where the signature (with its padding) begins.
    if (location.content_end != length &&
        (location.content_end < offset + 4 ||
         !OnlySignatureFollows(file, static_cast<std::int32_t>(location.content_end), static_cast<std::int32_t>(length)) ||
         !file.Seek(offset + 4)))
      return std::nullopt;
    location.preamble.comment = ReadRawString(file, faults);
    location.preamble.launch_name = ReadRawString(file, faults);
    location.preamble.password = ReadPasswordRecord(file, faults);
  } catch (const FormatFault&) {
    return std::nullopt;
  }
  location.blocks_start = file.Position();
  const std::int64_t rest = location.content_end - location.blocks_start;
  if (!BlocksFit(rest)) return std::nullopt;
  // A guessed offset must also show a sound first block; one that a length record or the
  // user names stands without it, so damage there is reported as damage, not as no archive.
  if (!vouched && !location.preamble.password.enciphered && !FirstBlockHolds(file, rest))
    return std::nullopt;
  return location;
}

LocatedArchive LocateArchive(InputReader& file, std::optional<std::int64_t> forced) {
  LocatedArchive result;
  if (forced) {
    result.location = ArchiveAt(file, *forced, true);
    result.absence = ArchiveAbsence::NotAtOffset;
  } else {
    Scanner scanner(file);
    result.location = scanner.Scan();
    if (!result.location) result = ExplainAbsence(file, scanner.program_length());
  }
  if (result.location) file.EndContentAt(result.location->content_end);
  return result;
}

} // namespace vorrin
