// Any bytes as an archive (preamble, then blocks), read the way the expander's extraction
// loop reads it: the block stream, every member record, and the member decoder, with the
// password key when the preamble asks for one.
//
// The blocks are read three times: as they are, so damaged blocks are met; and twice with
// every block check repaired, so any bytes reach the records and the decoder, once writing
// every member and once skipping every other one. What the three readings see must agree:
// a skipped member takes exactly the bytes the written one takes, a member written in two
// readings has the same contents, and reading the blocks as they are gives the repaired
// reading's members up to the first damaged block.
#include <memory>
#include <optional>
#include <string>

#include "container/member_format.hpp"
#include "container/member_record.hpp"
#include "container/preamble.hpp"
#include "decode/member_decoder.hpp"
#include "tests/fuzz/fuzz_support.hpp"

namespace vorrin::fuzz {
namespace {

struct MemberSeen {
  std::string name;
  bool folder = false;
  MemberHeader header;
  std::int64_t end = 0; // stream position after the record and its data
  bool written = false;
  std::uint64_t produced = 0; // when written: bytes the decoder produced
  std::uint64_t hash = 0;     // when written: of those bytes
};

struct Reading {
  std::vector<MemberSeen> members;
  std::optional<FaultReport> fault; // what stopped it; none: it reached the archive's end
};

enum class Skip { None, OddMembers };

bool SameMember(const MemberSeen& a, const MemberSeen& b) {
  if (a.name != b.name || a.folder != b.folder || a.end != b.end) return false;
  if (!a.folder && (a.header.size != b.header.size || a.header.times.creation != b.header.times.creation ||
                    a.header.times.last_access != b.header.times.last_access ||
                    a.header.times.last_write != b.header.times.last_write))
    return false;
  return !(a.written && b.written) || (a.produced == b.produced && a.hash == b.hash);
}

Reading Read(const std::vector<std::uint8_t>& blocks, std::span<const std::uint8_t> key, Skip skip) {
  MemoryArchiveSource source(blocks);
  ThrowingFaultSink faults;
  BlockStream stream(source, faults);
  if (!key.empty()) stream.SetKey(key);
  auto decoder = std::make_unique<MemberDecoder>(stream, faults);

  Reading reading;
  ByteString previous;
  try {
    stream.ClearEndOfArchive();
    do {
      MemberSeen seen;
      seen.name = ReadMemberName(stream, previous);
      FUZZ_CHECK(seen.name == previous);
      seen.folder = IsFolderEntry(seen.name);
      if (!seen.folder) {
        seen.header = ReadMemberHeader(stream);
        const std::int64_t start = stream.StreamPosition();
        seen.written = skip == Skip::None || reading.members.size() % 2 == 0;
        CheckingSink sink;
        decoder->DecodeMember(seen.header.size, seen.written ? &sink : nullptr);
        if (seen.header.size <= 0) FUZZ_CHECK(stream.StreamPosition() == start); // not a bit read
        if (seen.written) {
          decoder->FinalFlush();
          seen.produced = sink.written();
          seen.hash = sink.hash();
          // At least the size, and past it only by the last match.
          const std::uint64_t size = seen.header.size > 0 ? static_cast<std::uint64_t>(seen.header.size) : 0;
          const std::uint64_t most = size == 0 ? 0 : size + static_cast<std::uint64_t>(kMaxMatchLength) - 1;
          FUZZ_CHECK(seen.produced >= size && seen.produced <= most);
        }
        FUZZ_CHECK(seen.written || sink.written() == 0);
      }
      seen.end = stream.StreamPosition();
      reading.members.push_back(std::move(seen));
    } while (!stream.EndOfArchive());
  } catch (const FaultError& error) {
    reading.fault = error.report;
    // Only reading faults: the sinks here never fail, and the decoder's own is BadMatch.
    FUZZ_CHECK(error.report.fault != Fault::WriteFailed && error.report.fault != Fault::ReadFailed);
    return reading;
  }
  // After the archive's last byte there is nothing more to read.
  try {
    stream.ReadByte();
    FUZZ_FAIL("a byte after the end of the archive");
  } catch (const FaultError& error) {
    FUZZ_CHECK(error.report.fault == Fault::ReadPastEnd);
  }
  return reading;
}

void CheckAgree(const Reading& a, const Reading& b) {
  FUZZ_CHECK(a.members.size() == b.members.size());
  for (std::size_t i = 0; i < a.members.size(); ++i) FUZZ_CHECK(SameMember(a.members[i], b.members[i]));
  FUZZ_CHECK(a.fault.has_value() == b.fault.has_value());
  if (a.fault) FUZZ_CHECK(a.fault->fault == b.fault->fault && a.fault->block == b.fault->block);
}

} // namespace
} // namespace vorrin::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vorrin;
  using namespace vorrin::fuzz;
  const std::vector<std::uint8_t> archive(data, data + size);

  // The preamble, read straight from the bytes as the expander reads it from its file.
  Preamble preamble;
  std::size_t blocks_start = 0;
  {
    MemoryArchiveSource source(archive);
    ThrowingFaultSink faults;
    try {
      preamble.stored_total_size = ReadStoredTotalSize(source, faults);
      preamble.comment = ReadRawString(source, faults);
      preamble.launch_name = ReadRawString(source, faults);
      preamble.password = ReadPasswordRecord(source, faults);
    } catch (const FaultError& error) {
      FUZZ_CHECK(error.report.fault == Fault::ReadPastEnd);
      return 0;
    }
    blocks_start = 4 + preamble.comment.size() + 1 + preamble.launch_name.size() + 1 + 1 +
                   (preamble.password.enciphered ? 2 : 0);
  }
  FUZZ_CHECK(blocks_start <= size);
  // Whatever the stored check word says: the fuzzer need not find a password for it.
  const std::span<const std::uint8_t> key =
      preamble.password.enciphered ? Bytes(kSeedPassword) : std::span<const std::uint8_t>();

  std::vector<std::uint8_t> blocks(archive.begin() + static_cast<std::ptrdiff_t>(blocks_start), archive.end());
  const Reading as_stored = Read(blocks, key, Skip::None);
  RepairBlockChecks(blocks, key);
  const Reading written = Read(blocks, key, Skip::None);
  const Reading some_skipped = Read(blocks, key, Skip::OddMembers);
  CheckAgree(written, some_skipped);

  // As stored: the repaired reading up to the first damaged block, and all of it when no
  // block is damaged.
  const bool damaged = as_stored.fault && as_stored.fault->fault == Fault::DamagedBlock;
  if (!damaged) {
    CheckAgree(as_stored, written);
  } else {
    FUZZ_CHECK(as_stored.members.size() <= written.members.size());
    for (std::size_t i = 0; i < as_stored.members.size(); ++i)
      FUZZ_CHECK(SameMember(as_stored.members[i], written.members[i]));
  }
  return 0;
}
