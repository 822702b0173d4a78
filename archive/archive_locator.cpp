#include "archive/archive_locator.hpp"

#include <algorithm>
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
// The stored size, two empty strings, the password flag and the shortest last block.
constexpr std::int64_t kSmallestArchive = 4 + 1 + 1 + 1 + 3;
// Length records tried, at most: a program has one; a file with many is crafted.
constexpr std::size_t kMostLengthRecords = 16;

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

// The register after one more byte, from any value (crc16.hpp: (value * x^8 + byte) mod G).
std::uint16_t FeedByte(std::uint16_t value, std::uint8_t byte) {
  return static_cast<std::uint16_t>((((value & 0xFFu) << 8) | byte) ^ crc16_detail::Tables()[0][value >> 8]);
}

// Whether a whole block's check holds at one offset after another, offsets never going back:
// the register of the kBlockSize bytes in view is carried to the next offset by feeding it
// the byte that comes in and taking out the one that leaves (that byte times x^(8 kBlockSize)
// mod G), so that checking every offset of the file costs one pass over it, not a block's
// read at each.
class BlockCheckWindow {
public:
  explicit BlockCheckWindow(InputReader& file) : file_(file) {}

  bool Holds(std::int64_t start) {
    if (!filled_ || start < start_ || start - start_ > kBlockSize) {
      if (!Fill(start)) return false;
    }
    while (start_ < start)
      if (!Slide()) return false;
    return crc_ == 0;
  }

private:
  bool Fill(std::int64_t start) {
    filled_ = false;
    if (start < 0 || start + kBlockSize > file_.length()) return false;
    if (view_.empty()) {
      view_.resize(kBlockSize);
      for (unsigned b = 0; b < 256; ++b) {
        std::uint16_t value = static_cast<std::uint16_t>(b);
        for (std::int32_t i = 0; i < kBlockSize; ++i) value = FeedByte(value, 0);
        leaving_[b] = value;
      }
    }
    if (!file_.ReadAt(static_cast<std::int32_t>(start), view_.data(), kBlockSize)) return false;
    Crc16Register crc;
    crc.Feed(view_.data(), view_.size());
    crc_ = crc.Value();
    start_ = start;
    oldest_ = 0;
    filled_ = true;
    return true;
  }

  bool Slide() {
    const std::int64_t coming = start_ + kBlockSize;
    if (coming >= ahead_start_ + static_cast<std::int64_t>(ahead_.size())) {
      if (coming >= file_.length()) return filled_ = false;
      ahead_.resize(static_cast<std::size_t>(std::min<std::int64_t>(kAhead, file_.length() - coming)));
      ahead_start_ = coming;
      if (!file_.ReadAt(static_cast<std::int32_t>(coming), ahead_.data(), static_cast<std::uint32_t>(ahead_.size())))
        return filled_ = false;
    }
    const std::uint8_t in = ahead_[static_cast<std::size_t>(coming - ahead_start_)];
    crc_ = static_cast<std::uint16_t>(FeedByte(crc_, in) ^ leaving_[view_[oldest_]]);
    view_[oldest_] = in;
    oldest_ = (oldest_ + 1) % view_.size();
    ++start_;
    return true;
  }

  static constexpr std::int64_t kAhead = 1 << 16;
  InputReader& file_;
  bool filled_ = false;
  std::int64_t start_ = 0;
  std::vector<std::uint8_t> view_; // the bytes in view, the oldest at oldest_
  std::size_t oldest_ = 0;
  std::uint16_t crc_ = 0;
  std::uint16_t leaving_[256] = {};
  std::vector<std::uint8_t> ahead_; // the bytes that come in next, from ahead_start_
  std::int64_t ahead_start_ = 0;
};

// Where the next zero byte stands from the read position on, the bytes before it read in
// order and kept nowhere; the position is left just past it. Nothing when the file ends
// first. A byte at a time, as the strings are read: the reads go on where the last one
// ended, so the file's own buffering serves them.
std::optional<std::int64_t> SkipToZero(InputReader& file) {
  for (;;) {
    std::uint8_t byte = 1;
    std::uint32_t got = 0;
    if (!file.Read(&byte, 1, got) || got == 0) return std::nullopt;
    if (byte == 0) return file.Position() - 1;
  }
}

// The preamble at `offset`, read up to the first block, its comment and launch name only
// passed over (ReadStrings reads them once the archive is taken): false when there is none.
// `comment_end` is where the comment's zero byte stands, the end of the file when the
// comment has none, or `offset` when the comment was not reached.
bool ReadPreambleAt(InputReader& file, std::int64_t offset, ArchiveLocation& location, std::int64_t& comment_end) {
  comment_end = offset;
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
    const std::optional<std::int64_t> comment = SkipToZero(file);
    comment_end = comment ? *comment : length;
    if (!comment || !SkipToZero(file)) return false;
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

class Scanner {
public:
  explicit Scanner(InputReader& file)
      : file_(file), ends_(PossibleContentEnds(file)), comment_ends_(ends_.size(), -1), window_(file) {}

  // An offset a length record names: the archive is taken as found there without a sound
  // first block, so damage there is reported as damage, not as no archive.
  std::optional<ArchiveLocation> TryNamed(std::int64_t offset) {
    if (std::find(named_.begin(), named_.end(), offset) != named_.end() || named_.size() == kMostLengthRecords)
      return std::nullopt;
    named_.push_back(offset);
    return ArchiveAt(file_, offset, true);
  }

  // A guessed offset, where the bytes equal the content end ends_[k]: it must also show a
  // sound first block. A guess that fails tells of every later one whose comment would end
  // at the same zero byte: what follows that byte is the same for them, so they fail too,
  // and each byte is read as part of a comment at most once for each content end.
  std::optional<ArchiveLocation> TryGuessed(std::int64_t offset, std::size_t k) {
    if (ends_[k] - offset < kSmallestArchive || offset + 4 <= comment_ends_[k] ||
        std::find(named_.begin(), named_.end(), offset) != named_.end())
      return std::nullopt;
    ArchiveLocation location;
    std::int64_t comment_end = offset;
    const bool read = ReadPreambleAt(file_, offset, location, comment_end);
    comment_ends_[k] = std::max(comment_ends_[k], comment_end);
    if (!read) return std::nullopt;
    const std::int64_t rest = location.content_end - location.blocks_start;
    if (location.preamble.password.enciphered) return ReadStrings(file_, location) ? std::optional(location) : std::nullopt;
    const bool holds = rest >= kBlockSize ? window_.Holds(location.blocks_start) : FirstBlockHolds(file_, rest);
    if (holds && ReadStrings(file_, location)) return location;
    return std::nullopt;
  }

  std::optional<ArchiveLocation> Scan() {
    const std::int64_t length = file_.length();
    // The first chunk is small: a program's length record stands near its start, and a
    // front end that reads the file in slices then needs only the first of them.
    constexpr std::int64_t kFirstChunk = 1 << 16;
    constexpr std::int64_t kChunk = 1 << 20;
    constexpr std::int64_t kOverlap = static_cast<std::int64_t>(kLengthRecordSize) - 1;
    std::vector<std::uint8_t> chunk(static_cast<std::size_t>(std::min(kChunk, length)));
    for (std::int64_t start = 0; start < length;) {
      std::uint32_t got = 0;
      const auto wanted = static_cast<std::uint32_t>(
          start == 0 ? std::min<std::int64_t>(kFirstChunk, length) : static_cast<std::int64_t>(chunk.size()));
      if (!file_.Seek(start) || !file_.Read(chunk.data(), wanted, got) || got == 0)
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
        if (auto found = TryNamed(record->length)) return found;
      }
      for (std::int64_t p = 0; start + p < next && p + 4 <= n; ++p)
        for (std::size_t k = 0; k < ends_.size(); ++k)
          if (LittleEndianEquals(chunk.data() + p, ends_[k]))
            if (auto found = TryGuessed(start + p, k)) return found;
      start = next;
    }
    return std::nullopt;
  }

  // The archive's offset according to the first length record met, if any.
  std::optional<std::int64_t> program_length() const { return program_length_; }

private:
  InputReader& file_;
  std::vector<std::int64_t> ends_;
  // For each content end, where the comment of the last guess that failed ended.
  std::vector<std::int64_t> comment_ends_;
  std::vector<std::int64_t> named_; // the offsets length records named, tried already
  BlockCheckWindow window_;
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
  ArchiveLocation location;
  std::int64_t comment_end = 0;
  if (!ReadPreambleAt(file, offset, location, comment_end)) return std::nullopt;
  // A guessed offset must also show a sound first block; one that a length record or the
  // user names stands without it, so damage there is reported as damage, not as no archive.
  if (!vouched && !location.preamble.password.enciphered &&
      !FirstBlockHolds(file, location.content_end - location.blocks_start))
    return std::nullopt;
  if (!ReadStrings(file, location)) return std::nullopt;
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

SignatureState SignatureAfter(InputReader& file, const ArchiveLocation& location) {
  if (location.content_end >= file.length()) return SignatureState::None;
  const auto table = FindCertificateTable(file);
  return table && CertificateTableWellFormed(file, *table) ? SignatureState::WellFormed : SignatureState::Unrecognised;
}

} // namespace vorrin
