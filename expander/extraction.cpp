#include "expander/extraction.hpp"

#include "container/member_record.hpp"
#include "container/safe_name.hpp"
#include "decode/member_decoder.hpp"
#include "expander/dialogue.hpp"
#include "expander/output.hpp"
#include "expander/read_ahead.hpp"
#include "platform/code_size.hpp"
#include "platform/platform.hpp"

namespace vorrin {
namespace {

// A name that could lead outside the current folder, by its own text or through a link
// that stands on its way, ends the run before anything is done for it. The folders that
// stand on its way are held from here on.
void RefuseUnsafeName(RunState& run, std::string_view name) {
  if (IsSafeMemberName(name) && run.folders.Hold(FolderPart(name), false) != HeldFolders::Reach::Link) return;
  run.console.WriteAlert("Unsafe name : ", name);
  EndRun(2);
}

// The records read here, on the run's thread, straight from the stream.
class StreamRecords {
public:
  StreamRecords(RunState& run, MemberDecoder& decoder) : run_(run), decoder_(decoder) {}
  const ByteString& Name() { return ReadMemberName(run_.stream, name_); }
  MemberHeader Header() { return ReadMemberHeader(run_.stream); }
  void Contents(std::int32_t size, ByteSink* sink) {
    decoder_.DecodeMember(size, sink);
    if (sink != nullptr) decoder_.FinalFlush();
  }
  bool AtEnd() { return run_.stream.EndOfArchive(); }
  // The last name read, which the next may share a start with.
  const ByteString& previous() const { return name_; }

private:
  RunState& run_;
  MemberDecoder& decoder_;
  ByteString name_; // the last name read, until the next one is read over it
};

// The records read ahead on a second thread (expander/read_ahead.hpp).
class ReadAheadRecords {
public:
  explicit ReadAheadRecords(ReadAhead& read_ahead) : read_ahead_(read_ahead) {}
  const ByteString& Name() { return read_ahead_.Name(); }
  MemberHeader Header() { return read_ahead_.Header(); }
  void Contents(std::int32_t, ByteSink* sink) { read_ahead_.Contents(sink); }
  bool AtEnd() { return read_ahead_.AtEnd(); }

private:
  ReadAhead& read_ahead_;
};

// Below this size a member costs about as much to make on disk as to decode.
constexpr std::int32_t kSmallMember = 64 * 1024;

// Expands records until the archive's last one, then closes the archive and returns true.
// `UntilSmall`: returns false instead right after a folder entry or a small file member
// that is not the last.
template <bool UntilSmall, class Records>
bool ExtractFrom(RunState& run, Records& records) {
  OutputFileSink sink(run);
  for (;;) {
    // Valid until the next record's name is read.
    const ByteString& name = records.Name();
    RefuseUnsafeName(run, name);
    bool small = true;
    if (IsFolderEntry(name)) {
      MakeFolders(run, std::string_view(name.c_str(), name.size() - 1));
    } else {
      const MemberHeader header = records.Header();
      small = header.size < kSmallMember;
      const bool skip = AskOverwrite(run.console, name, NameStands(run, name));
      if constexpr (platform::kLaunchOnlyMembers)
        if (NameTheSamePath(name, *run.launch_name))
          run.launch_file = skip ? RunState::LaunchFile::Kept : RunState::LaunchFile::Written;
      AnnounceMember(run.console, name, skip);
      if (!skip) RefuseUnwritableName(run, name);
      MakeFolders(run, FolderPart(name));
      if (!skip) OpenOutputFile(run, name);
      records.Contents(header.size, skip ? nullptr : &sink);
      if (!skip) FinishOutputFile(run, name, header.times);
    }
    if (records.AtEnd()) break;
    if (UntilSmall && small) return false;
  }
  if (!run.Check(run.archive_file.Close())) ReadErrorStop(run);
  return true;
}

} // namespace

void ExtractMembers(RunState& run) {
  // Fixed-size state, set up once for the whole extraction. Made at run time so its
  // initial values do not take room in the program file.
  MemberDecoder& decoder = *new MemberDecoder(run.stream, run.faults);
  run.stream.ClearEndOfArchive();
  StreamRecords records(run, decoder);
  if constexpr (platform::kNoSizeLimit) {
    // Large members gain little from a second thread, which costs them its hand-over:
    // the reading moves to one only once small members show up.
    if (ExtractFrom<true>(run, records)) return;
    ReadAhead& read_ahead = *new ReadAhead(run, decoder, records.previous());
    // Set before the thread starts, which makes it visible there; this thread touches the
    // stream no more.
    run.read_ahead = &read_ahead;
    if (read_ahead.Start()) {
      ReadAheadRecords ahead(read_ahead);
      ExtractFrom<false>(run, ahead);
      return;
    }
    run.read_ahead = nullptr;
  }
  ExtractFrom<false>(run, records);
}

} // namespace vorrin
