#include "expander/output.hpp"

#include "platform/platform.hpp"

namespace vorrin {

bool NameStands(RunState& run, const ByteString& name) {
  return run.folders.reach() == HeldFolders::Reach::Folder &&
         platform::LookUp(run.folders.PlaceOf(name.c_str())) != platform::EntryKind::Missing;
}

void MakeFolders(RunState& run, std::string_view folder_path) {
  if (run.folders.Hold(folder_path, true) == HeldFolders::Reach::Folder) return;
  run.console.WriteAlert("Cannot make folder : ", run.folders.FailedPrefix());
  EndRun(2);
}

namespace {

constexpr std::size_t kTemporaryNameLength = 11; // ~vxNNNN.tmp

// The depth of the held folder for the temporary: the target's own folder, or where that
// folder leaves no room for a temporary name within the longest path, the nearest folder
// above that does; a target that fits always leaves room in the current folder.
std::size_t TemporaryDepth(const HeldFolders& folders) {
  std::size_t depth = folders.depth();
  while (depth > 0 && folders.PathLengthAt(depth) + kTemporaryNameLength > platform::LongestPath()) --depth;
  return depth;
}

// The temporary goes, and the run ends with a write error.
[[noreturn]] void DiscardAndStop(RunState& run) {
  run.output_file.Delete();
  WriteErrorStop(run);
}

} // namespace

void RefuseUnwritableName(RunState& run, std::string_view name) {
  if (name.empty() || name.size() > platform::LongestPath()) WriteErrorStop(run);
}

void OpenOutputFile(RunState& run, const ByteString& name) {
  // Made new under its own name, never over anything, the file replaces nothing: the
  // temporary and the move are needed only where something stands. (The programs with a
  // size to keep to always take the temporary, which comes to the same.)
  bool made = false;
  if constexpr (platform::kNoSizeLimit)
    made = run.output_file.CreateNew(run.folders.FolderAt(run.folders.depth()), name,
                                     run.folders.folder_part_length()) == File::Creation::Made;
  // Each temporary is made new, never opened over an existing file: a name that another
  // run takes first is passed over, so two runs in one folder never write into one file.
  const std::size_t depth = TemporaryDepth(run.folders);
  const std::string_view folder(name.c_str(), run.folders.PathLengthAt(depth));
  static constexpr char kHex[] = "0123456789ABCDEF";
  ByteString candidate;
  for (unsigned n = 0; !made && n <= 0xFFFFu; ++n) {
    char leaf[] = "~vxNNNN.tmp";
    for (int i = 0; i < 4; ++i) leaf[3 + i] = kHex[(n >> (12 - 4 * i)) & 0xFu];
    candidate.Clear();
    candidate.Append(folder);
    candidate.Append(leaf, kTemporaryNameLength);
    // A folder of that name refuses the creation on Windows with another error than a file
    // does; either way the name is passed over. Looked at only after a failure, as a name
    // is almost always free.
    const File::Creation creation = run.output_file.CreateNew(run.folders.FolderAt(depth), candidate, folder.size());
    if (creation == File::Creation::Made) break;
    if (creation != File::Creation::NameTaken && platform::LookUp(run.output_file.place()) == platform::EntryKind::Missing)
      break;
  }
  // Every name taken is a write error, as any other failure to create the file.
  if (!run.Check(run.output_file.IsOpen())) WriteErrorStop(run);
}

void OutputFileSink::Write(const std::uint8_t* data, std::size_t count) {
  if (!run_.Check(run_.output_file.WriteExact(data, static_cast<std::uint32_t>(count)))) WriteErrorStop(run_);
}

void FinishOutputFile(RunState& run, const ByteString& name, const FileTimes& times) {
  // The times are set after the last write, so nothing changes them afterwards.
  if (platform::SetFileTimes(run.output_file.handle(), times.creation, times.last_access, times.last_write) != 0)
    WriteErrorStop(run);
  if (!run.Check(run.output_file.Close())) DiscardAndStop(run);
  const bool in_place = platform::kNoSizeLimit && std::string_view(run.output_file.path()) == std::string_view(name);
  if (!in_place && platform::ReplaceFile(run.output_file.place(), run.folders.PlaceOf(name.c_str())) != 0)
    DiscardAndStop(run);
  run.output_file.Keep();
  platform::MarkAsDownloaded(name.c_str());
  run.console.Write("end.");
  run.console.WriteLine();
}

} // namespace vorrin
