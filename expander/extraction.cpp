#include "expander/extraction.hpp"

#include "container/member_record.hpp"
#include "container/safe_name.hpp"
#include "decode/member_decoder.hpp"
#include "expander/dialogue.hpp"
#include "expander/output.hpp"

namespace vorrin {
namespace {

// A name that could lead outside the current folder ends the run before anything is done.
void RefuseUnsafeName(Console& console, const std::string& name) {
  if (IsSafeMemberName(name)) return;
  console.Write("Unsafe name : ");
  console.WriteArchiveText(name);
  console.Write(kBell);
  console.WriteLine();
  EndRun(2);
}

} // namespace

void ExtractMembers(RunState& run) {
  // Fixed-size state, set up once for the whole extraction. Made at run time so its
  // initial values do not take room in the program file.
  MemberDecoder& decoder = *new MemberDecoder(run.stream, run.faults);
  OutputFileSink sink(run);
  std::string previous;
  run.stream.ClearEndOfArchive();
  do {
    const std::string name = ReadMemberName(run.stream, previous);
    RefuseUnsafeName(run.console, name);
    if (IsFolderEntry(name)) {
      MakeFolders(run.console, name.substr(0, name.size() - 1));
      continue;
    }
    const MemberHeader header = ReadMemberHeader(run.stream);
    const bool skip = AskOverwrite(run.console, name);
    AnnounceMember(run.console, name, skip);
    if (!skip) RefuseUnwritableName(run, name);
    MakeFolders(run.console, FolderPart(name));
    if (!skip) OpenOutputFile(run, name);
    decoder.DecodeMember(header.size, skip ? nullptr : &sink);
    if (!skip) FinishOutputFile(run, name, header.times, decoder);
  } while (!run.stream.EndOfArchive());
  if (!run.Check(run.archive_file.Close())) ReadErrorStop(run);
}

} // namespace vorrin
