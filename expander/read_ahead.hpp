// The member records read and decoded on a second thread, ahead of the run's own thread,
// which makes the folders and files and holds the console. A tree of small files then
// costs about the larger of the two halves, the decoding and the making of files, instead
// of their sum. Only the native build has it (platform::kNoSizeLimit), and it starts after
// the first small member: a large one gains little.
//
// What the run shows must not change: not a message, not its place, not a file. So the
// reading thread decides nothing. It logs, in the order it happens, everything the reading
// and decoding would have done to the run in the serial order: each record's name and
// header, the contents' bytes, the end of each member, each read's outcome (which the run
// checks together with a console failure not yet taken up), a length or end of the file
// that could not be told, and the fault that stops the reading. The run's thread takes the
// log in that order, in the places where it would have read, and replays those effects
// there: a fault stops the run only where the serial run would have met it. After a fault
// the reading thread waits for the end of the process.
//
// The log is a ring of fixed size, one writer and one reader; each side waits only when
// the ring is full or empty.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "container/byte_sink.hpp"
#include "container/byte_string.hpp"
#include "container/fault.hpp"
#include "container/member_record.hpp"

namespace vorrin {

struct RunState;
class MemberDecoder;

class ReadAhead {
public:
  // The decoder comes from the caller, which made it on its own thread; `previous` is the
  // name of the record before the stream's position.
  ReadAhead(RunState& run, MemberDecoder& decoder, const ByteString& previous) : run_(run), decoder_(decoder) {
    previous_.Append(previous);
  }

  // Starts the reading thread, which reads every record from the stream's position on.
  // False when no thread can be started; nothing has been read then.
  bool Start();

  // The run's side, in the order of the records, as the extraction loop reads them.
  // Valid until the next call.
  const ByteString& Name();
  MemberHeader Header();
  // The contents of the file member whose header came last, to `sink`, or nowhere.
  void Contents(ByteSink* sink);
  // Whether the member just taken was the archive's last: the reading thread is done.
  bool AtEnd();

  // The reading thread's side, called through the run's archive source and fault sink.
  void LogRead(bool succeeded);
  void LogArchiveTestFailed();
  [[noreturn]] void LogFault(const FaultReport& report);

private:
  enum class Kind : std::uint32_t { Wrap, NamePart, Name, Header, Bytes, EndOfContents, Read, TestFailed, Fault, End };
  struct Entry {
    Kind kind;
    const std::uint8_t* data;
    std::uint32_t size;
  };
  static constexpr std::uint32_t kRingSize = 256 * 1024; // a power of 2
  static constexpr std::uint32_t kHeaderSize = 8;      // kind and size; entries start 8-aligned
  // The longest payload of one entry: a name part, or a piece of the contents (the window
  // hands out 32 KiB at a time, which stays whole).
  static constexpr std::uint32_t kLongestPayload = 32 * 1024;
  // How much a sleeping side waits for: half the ring, room for any entry and the gap
  // before it.
  static constexpr std::uint32_t kWakeAmount = kRingSize / 2;

  class LogSink final : public ByteSink {
  public:
    explicit LogSink(ReadAhead& log) : log_(log) {}
    void Write(const std::uint8_t* data, std::size_t count) override;

  private:
    ReadAhead& log_;
  };

  void ReadRecords(); // the reading thread

  void Put(Kind kind, const void* data = nullptr, std::uint32_t size = 0);
  // Marks a side asleep and waits to be woken, unless the other side's position has moved
  // from `seen` meanwhile.
  static void Sleep(std::atomic<std::uint32_t>& asleep, std::atomic<std::uint32_t>& other_position,
                    std::uint32_t seen);
  static void Wake(std::atomic<std::uint32_t>& asleep);
  // The next entry, left in the ring until Done; Wrap entries are passed over.
  Entry Peek();
  void Done(const Entry& entry);
  // The next entry that belongs to the records, with the effects logged before it replayed.
  Entry NextRecordEntry();

  RunState& run_;
  MemberDecoder& decoder_;
  ByteString previous_; // the reading thread's own
  ByteString name_;     // the run's thread's own
  // Positions count bytes from the start and wrap at 2^32, a multiple of the ring's size.
  std::atomic<std::uint32_t> written_{0}; // published by the reading thread
  std::atomic<std::uint32_t> taken_{0};   // given back by the run's thread
  std::atomic<std::uint32_t> reader_asleep_{0};
  std::atomic<std::uint32_t> writer_asleep_{0};
  std::uint32_t write_at_ = 0;            // the reading thread's own
  std::uint32_t read_at_ = 0;             // the run's thread's own
  alignas(8) std::uint8_t ring_[kRingSize];
};

} // namespace vorrin
