#include "expander/read_ahead.hpp"

#include <algorithm>
#include <cstring>

#include "decode/member_decoder.hpp"
#include "expander/run.hpp"
#include "platform/platform.hpp"

namespace vorrin {

bool ReadAhead::Start() {
  return platform::StartSecondThread([](void* self) { static_cast<ReadAhead*>(self)->ReadRecords(); }, this);
}

// The records as the serial loop reads them; what stops the reading is logged where it
// happens (LogFault), and this thread then goes no further.
void ReadAhead::ReadRecords() {
  LogSink sink(*this);
  do {
    const ByteString& name = ReadMemberName(run_.stream, previous_);
    // A name longer than an entry goes in parts.
    std::uint32_t at = 0;
    for (; name.size() - at > kLongestPayload; at += kLongestPayload) Put(Kind::NamePart, name.c_str() + at, kLongestPayload);
    Put(Kind::Name, name.c_str() + at, static_cast<std::uint32_t>(name.size() - at));
    if (IsFolderEntry(name)) continue;
    const MemberHeader header = ReadMemberHeader(run_.stream);
    Put(Kind::Header, &header, sizeof header);
    // Decoded as a written member whatever the run decides: skipping only drops the bytes.
    decoder_.DecodeMember(header.size, &sink);
    decoder_.FinalFlush();
    Put(Kind::EndOfContents);
  } while (!run_.stream.EndOfArchive());
  Put(Kind::End);
}

void ReadAhead::LogSink::Write(const std::uint8_t* data, std::size_t count) {
  while (count > 0) {
    const auto piece = static_cast<std::uint32_t>(std::min<std::size_t>(count, kLongestPayload));
    log_.Put(Kind::Bytes, data, piece);
    data += piece;
    count -= piece;
  }
}

void ReadAhead::LogRead(bool succeeded) {
  const std::uint8_t outcome = succeeded ? 1 : 0;
  Put(Kind::Read, &outcome, 1);
}

void ReadAhead::LogArchiveTestFailed() { Put(Kind::TestFailed); }

void ReadAhead::LogFault(const FaultReport& report) {
  Put(Kind::Fault, &report, sizeof report);
  // The run stops when it comes to the fault, or earlier; this thread waits for that.
  std::atomic<bool> never{false};
  for (;;) never.wait(false);
}

// --- The ring ---
// Invariant: taken_ <= read_at_ <= written_ <= write_at_ <= taken_ + kRingSize (modulo
// 2^32). The bytes from taken_ to written_ are the reader's, the rest the writer's. An
// entry never wraps: where it would not fit before the ring's end, a Wrap entry fills the
// rest (8 bytes always fit, as every entry is a multiple of 8).
//
// A side that finds nothing to do sleeps, and the other wakes it only once there is a
// good deal to do (kWakeAmount), or before it sleeps itself, or at the end: one wake per
// many small members, not one per entry. Sleeping: a side marks itself asleep, then looks
// at the other's position once more; the other publishes its position, then looks at the
// mark. With both in sequentially consistent order, one of the two sees the other.

namespace {
constexpr std::uint32_t Padded(std::uint32_t size) { return (size + 7u) & ~7u; }
} // namespace

void ReadAhead::Wake(std::atomic<std::uint32_t>& asleep) {
  if (asleep.load() == 0) return;
  asleep.store(0);
  asleep.notify_one();
}

void ReadAhead::Sleep(std::atomic<std::uint32_t>& asleep, std::atomic<std::uint32_t>& other_position,
                      std::uint32_t seen) {
  asleep.store(1);
  if (other_position.load() != seen) {
    asleep.store(0);
    return;
  }
  while (asleep.load() != 0) asleep.wait(1);
}

void ReadAhead::Put(Kind kind, const void* data, std::uint32_t size) {
  const std::uint32_t length = kHeaderSize + Padded(size);
  const std::uint32_t offset = write_at_ & (kRingSize - 1);
  const std::uint32_t gap = offset + length > kRingSize ? kRingSize - offset : 0;
  // Room for the entry, and the gap before it.
  for (;;) {
    const std::uint32_t taken = taken_.load(std::memory_order_acquire);
    if (write_at_ + gap + length - taken <= kRingSize) break;
    Wake(reader_asleep_);
    Sleep(writer_asleep_, taken_, taken);
  }
  if (gap > 0) {
    const Kind wrap = Kind::Wrap;
    std::memcpy(&ring_[offset], &wrap, sizeof wrap);
    write_at_ += gap;
  }
  std::uint8_t* at = &ring_[write_at_ & (kRingSize - 1)];
  std::memcpy(at, &kind, sizeof kind);
  std::memcpy(at + 4, &size, sizeof size);
  if (size > 0) std::memcpy(at + kHeaderSize, data, size);
  write_at_ += length;
  written_.store(write_at_);
  const bool last = kind == Kind::End || kind == Kind::Fault;
  if (last || write_at_ - taken_.load(std::memory_order_relaxed) >= kWakeAmount) Wake(reader_asleep_);
}

ReadAhead::Entry ReadAhead::Peek() {
  for (;;) {
    const std::uint32_t written = written_.load(std::memory_order_acquire);
    if (written == read_at_) {
      Wake(writer_asleep_);
      Sleep(reader_asleep_, written_, written);
      continue;
    }
    const std::uint8_t* at = &ring_[read_at_ & (kRingSize - 1)];
    Entry entry{};
    std::memcpy(&entry.kind, at, sizeof entry.kind);
    if (entry.kind == Kind::Wrap) {
      read_at_ += kRingSize - (read_at_ & (kRingSize - 1));
      continue;
    }
    std::memcpy(&entry.size, at + 4, sizeof entry.size);
    entry.data = at + kHeaderSize;
    return entry;
  }
}

void ReadAhead::Done(const Entry& entry) {
  read_at_ += kHeaderSize + Padded(entry.size);
  taken_.store(read_at_);
  if (kRingSize - (written_.load(std::memory_order_relaxed) - read_at_) >= kWakeAmount) Wake(writer_asleep_);
}

ReadAhead::Entry ReadAhead::NextRecordEntry() {
  for (;;) {
    const Entry entry = Peek();
    switch (entry.kind) {
    case Kind::Read: {
      const bool succeeded = entry.data[0] != 0;
      Done(entry);
      if (!run_.Check(succeeded)) ReadErrorStop(run_);
      continue;
    }
    case Kind::TestFailed:
      Done(entry);
      run_.archive_test_failed = true;
      continue;
    case Kind::Fault: {
      FaultReport report;
      std::memcpy(&report, entry.data, sizeof report);
      run_.faults.Stop(report);
    }
    default:
      return entry;
    }
  }
}

const ByteString& ReadAhead::Name() {
  name_.Clear();
  for (;;) {
    const Entry entry = NextRecordEntry();
    name_.Append(reinterpret_cast<const char*>(entry.data), entry.size);
    Done(entry);
    if (entry.kind == Kind::Name) return name_;
  }
}

MemberHeader ReadAhead::Header() {
  const Entry entry = NextRecordEntry();
  MemberHeader header;
  std::memcpy(&header, entry.data, sizeof header);
  Done(entry);
  return header;
}

void ReadAhead::Contents(ByteSink* sink) {
  for (;;) {
    const Entry entry = NextRecordEntry();
    // The bytes are written straight from the ring, which holds them until Done.
    if (entry.kind == Kind::Bytes && sink != nullptr) sink->Write(entry.data, entry.size);
    Done(entry);
    if (entry.kind == Kind::EndOfContents) return;
  }
}

bool ReadAhead::AtEnd() {
  const Entry entry = NextRecordEntry();
  if (entry.kind != Kind::End) return false; // the next record's name, left for Name
  Done(entry);
  return true;
}

} // namespace vorrin
