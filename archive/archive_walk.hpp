// Reads an archive the way the expander does, record by record up to its last byte, and
// hands each member to a visitor: what every front end that looks inside an archive
// needs. What stops the reading comes out as an ArchiveProblem that tells where it struck
// (the member and how far into it); the front end puts it into words.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "archive/archive_fault.hpp"
#include "archive/archive_input.hpp"
#include "archive/archive_locator.hpp"
#include "container/block_stream.hpp"
#include "container/byte_sink.hpp"
#include "container/byte_string.hpp"
#include "container/fault.hpp"
#include "container/member_record.hpp"

namespace vorrin {

class MemberDecoder;

struct MemberEntry {
  std::string name; // as stored: code page bytes; a folder's ends in "\."
  bool folder = false;
  MemberHeader header; // files only
  // The number of bytes the member holds: its size, or 0 when the size is negative.
  std::uint64_t ContentSize() const { return header.size > 0 ? static_cast<std::uint64_t>(header.size) : 0; }
};

class MemberVisitor {
public:
  virtual void Folder(const MemberEntry& member) = 0;
  // Where the member's contents go: exactly ContentSize() bytes.
  virtual ByteSink& BeginFile(const MemberEntry& member) = 0;
  // Called once the contents are complete and sound.
  virtual void EndFile(const MemberEntry& member) = 0;

protected:
  ~MemberVisitor() = default;
};

// Where in the archive the reading stood when it stopped.
struct ReadPlace {
  enum class Stage { Name, Header, Data } stage = Stage::Name;
  std::string member; // stored name of the member being read, or of the one before
  bool any = false;   // a name has been read
};

struct ArchiveProblem {
  enum class Kind {
    Fault,    // the format code's report: a damaged block, the archive's end, a failed read, a bad match
    WrongSize // a member decodes to more or fewer bytes than its size
  } kind = Kind::Fault;
  FaultReport report{Fault::ReadPastEnd};
  ReadPlace place;
  std::uint64_t produced = 0, expected = 0; // WrongSize
};

// Thrown by ArchiveWalk with the problem that stopped it.
struct ArchiveProblemError {
  ArchiveProblem problem;
};

// How far the reading had come when a step was read: archive bytes read, of all there
// are, and where the stream of plain bytes stood.
struct ReadPosition {
  std::uint64_t done = 0;
  std::uint64_t coded = 0;
};

// What reading the archive yields, in its order: each member's name, then a file's header,
// its contents and its end. Only the reading happens where these are made; everything the
// steps lead to happens where they are taken, at once or on another thread.
class RecordSteps {
public:
  virtual void Name(std::string name) = 0;
  virtual void Header(const MemberHeader& header) = 0;
  // `count` of the member's own bytes (none when the decoder produced more than the member
  // holds); `tick`: a progress report is due.
  virtual void Data(const std::uint8_t* data, std::size_t count, ReadPosition at, bool tick) = 0;
  // All the decoder produced for the member, which should be its size.
  virtual void EndMember(std::uint64_t produced, ReadPosition at) = 0;

protected:
  ~RecordSteps() = default;
};

// The archive's blocks and member records, read from the first block on. Raises
// FormatFault (archive/archive_fault.hpp) for what the format code reports.
class RecordReader {
public:
  // `key`: the password of a protected archive (empty otherwise); it must outlive the reader.
  RecordReader(InputReader& file, const ArchiveLocation& location, std::span<const std::uint8_t> key);
  ~RecordReader();
  RecordReader(const RecordReader&) = delete;
  RecordReader& operator=(const RecordReader&) = delete;

  // Reads records up to the archive's last byte and returns true; with `until_small`,
  // returns false instead right after a folder entry or a small file member that is not
  // the last.
  bool ReadRecords(RecordSteps& steps, bool until_small);
  bool AtEnd() const { return stream_.EndOfArchive(); }
  // The archive bytes after the preamble: what ReadPosition::done counts up to.
  std::uint64_t body_size() const { return body_size_; }

private:
  InputReader& file_;
  std::int64_t blocks_start_;
  std::uint64_t body_size_;
  ByteString previous_; // the name of the record before
  ThrowingFormatFaults faults_;
  BlockStream stream_;
  // One decoder for every member; its window and tables are too large for the stack.
  std::unique_ptr<MemberDecoder> decoder_;
};

// The steps taken: the visitor called with each member, the size of each checked, and
// where the reading stands kept for the problem that may stop it.
class VisitingSteps : public RecordSteps {
public:
  explicit VisitingSteps(MemberVisitor& visitor) : visitor_(visitor) {}

  const ReadPlace& place() const { return place_; }
  std::uint64_t files() const { return files_; }

  void Name(std::string name) override;
  void Header(const MemberHeader& header) override;
  void Data(const std::uint8_t* data, std::size_t count, ReadPosition at, bool tick) override;
  void EndMember(std::uint64_t produced, ReadPosition at) override;

  // The problem for a fault reported where the reading stands now.
  ArchiveProblem ProblemOf(const FaultReport& report) const;

protected:
  ~VisitingSteps() = default;
  // Each name as read, before the visitor hears of it.
  virtual void NameRead(const std::string&) {}
  // How far the reading has come: archive bytes, member bytes passed on since the last
  // report, and the plain stream's position.
  virtual void Progress(ReadPosition, std::uint64_t) {}

private:
  void Tick(ReadPosition at);

  MemberVisitor& visitor_;
  ReadPlace place_;
  MemberEntry member_;
  ByteSink* target_ = nullptr;
  std::uint64_t contents_ = 0; // passed on since the last progress report
  std::uint64_t files_ = 0;
};

// Reads every record with `steps`, on this thread; raises ArchiveProblemError.
void WalkArchive(RecordReader& reader, VisitingSteps& steps);

} // namespace vorrin
