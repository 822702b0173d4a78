/*
 * RecordReader sets the file at the first block and the block stream's key, then ReadRecords reads
 * each member's name and, for a file, its header and its contents through the one MemberDecoder,
 * reporting each as a RecordSteps call. VisitingSteps takes those calls in the order Name, Header,
 * Data, EndMember, keeping the ReadPlace and passing contents to the sink the visitor gives.
 * WalkArchive turns a FormatFault raised anywhere in the reading into an ArchiveProblemError
 * carrying the place VisitingSteps had reached.
 */
#include "archive/archive_walk.hpp"

#include <algorithm>

#include "archive/archive_fault.hpp"
#include "decode/member_decoder.hpp"

namespace vorrin {
namespace {

// Below this size a member costs about as much to make on disk as to decode.
constexpr std::int32_t kSmallMember = 64 * 1024;

} // namespace

RecordReader::RecordReader(InputReader& file, const ArchiveLocation& location, std::span<const std::uint8_t> key)
    : file_(file), blocks_start_(location.blocks_start),
      body_size_(static_cast<std::uint64_t>(location.content_end - location.blocks_start)),
      stream_(file, faults_), decoder_(std::make_unique<MemberDecoder>(stream_, faults_)) {
  // Clips forward reads at the archive's end, so the blocks never run into a signature that
  // follows.
  file_.EndContentAt(location.content_end);
  if (!file_.Seek(blocks_start_)) faults_.Raise({Fault::ReadFailed, 0});
  if (!key.empty()) stream_.SetKey(key);
  stream_.ClearEndOfArchive();
}

RecordReader::~RecordReader() = default;

bool RecordReader::ReadRecords(RecordSteps& steps, bool until_small) {
  const auto position = [&] {
    return ReadPosition{static_cast<std::uint64_t>(file_.Position() - blocks_start_),
                        static_cast<std::uint64_t>(stream_.StreamPosition())};
  };
  // Passes on exactly a member's own bytes and counts all the decoder produced.
  class MemberSink final : public ByteSink {
  public:
    MemberSink(RecordSteps& steps, std::uint64_t size, const decltype(position)& at)
        : steps_(steps), size_(size), at_(at) {}
    void Write(const std::uint8_t* data, std::size_t count) override {
      // Only bytes within the member's size pass on: with size 10 and 8 produced, a write of 5
      // passes 2, while produced_ still counts all 5, so EndMember sees 13.
      const std::uint64_t room = produced_ < size_ ? size_ - produced_ : 0;
      produced_ += count;
      steps_.Data(data, static_cast<std::size_t>(std::min<std::uint64_t>(room, count)), at_(), true);
    }
    std::uint64_t produced() const { return produced_; }

  private:
    RecordSteps& steps_;
    std::uint64_t size_;
    std::uint64_t produced_ = 0;
    const decltype(position)& at_;
  };

  for (;;) {
    std::string name(ReadMemberName(stream_, previous_));
    const bool folder = IsFolderEntry(name);
    steps.Name(std::move(name));
    // Folders keep this true, so with until_small the reading also stops after a folder.
    bool small = true;
    if (!folder) {
      const MemberHeader header = ReadMemberHeader(stream_);
      steps.Header(header);
      small = header.size < kSmallMember;
      MemberSink sink(steps, header.size > 0 ? static_cast<std::uint64_t>(header.size) : 0, position);
      decoder_->DecodeMember(header.size, &sink);
      decoder_->FinalFlush();
      steps.EndMember(sink.produced(), position());
    }
    // The end is checked before until_small, so the last member returns true even when it is
    // small.
    if (stream_.EndOfArchive()) return true;
    if (until_small && small) return false;
  }
}

void VisitingSteps::Name(std::string name) {
  member_ = MemberEntry{};
  member_.name = std::move(name);
  place_.member = member_.name;
  NameRead(member_.name);
  place_.any = true;
  member_.folder = IsFolderEntry(member_.name);
  if (member_.folder) {
    visitor_.Folder(member_);
    return;
  }
  place_.stage = ReadPlace::Stage::Header;
}

void VisitingSteps::Header(const MemberHeader& header) {
  member_.header = header;
  place_.stage = ReadPlace::Stage::Data;
  target_ = &visitor_.BeginFile(member_);
}

void VisitingSteps::Data(const std::uint8_t* data, std::size_t count, ReadPosition at, bool tick) {
  if (count > 0) target_->Write(data, count);
  contents_ += count;
  if (tick) Tick(at);
}

void VisitingSteps::EndMember(std::uint64_t produced, ReadPosition at) {
  // A decode of the wrong size raises WrongSize before the visitor's EndFile, so EndFile only sees
  // members of exactly their size.
  if (produced != member_.ContentSize()) {
    ArchiveProblem problem;
    problem.kind = ArchiveProblem::Kind::WrongSize;
    problem.place = place_;
    problem.produced = produced;
    problem.expected = member_.ContentSize();
    throw ArchiveProblemError{std::move(problem)};
  }
  visitor_.EndFile(member_);
  ++files_;
  Tick(at);
  place_.stage = ReadPlace::Stage::Name;
}

ArchiveProblem VisitingSteps::ProblemOf(const FaultReport& report) const {
  ArchiveProblem problem;
  problem.report = report;
  problem.place = place_;
  return problem;
}

void VisitingSteps::Tick(ReadPosition at) {
  Progress(at, contents_);
  contents_ = 0;
}

void WalkArchive(RecordReader& reader, VisitingSteps& steps) {
  try {
    reader.ReadRecords(steps, false);
  } catch (const FormatFault& fault) {
    throw ArchiveProblemError{steps.ProblemOf(fault.report())};
  }
}

} // namespace vorrin
