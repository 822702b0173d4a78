#include "expander/output.hpp"

#include "platform/platform.hpp"

namespace vorrin {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::string_view FolderPart(std::string_view name) {
  const char* const start = name.data();
  const char* const end = start + name.size();
  const char* last = nullptr;
  for (const char* at = start; at < end; at = platform::NextChar(at))
    if (IsSeparator(*at)) last = at;
  return std::string_view(start, last ? static_cast<std::size_t>(last - start) + 1 : 0);
}

namespace {

bool FolderStands(const ByteString& prefix) {
  switch (platform::LookUp(prefix.c_str())) {
  case platform::EntryKind::Folder:
    return true;
  case platform::EntryKind::File:
  case platform::EntryKind::Link:
    return false; // a file or other non-folder is in the way
  case platform::EntryKind::Missing:
    break;
  }
  return platform::MakeFolder(prefix.c_str()) == 0;
}

// The last folder path whose folders all stood or were made: the members of a folder come
// one after another, and each need not look up the same folders again.
ByteString& FoldersStanding() {
  static ByteString folders;
  return folders;
}

// Calls `visit` with each prefix of `folder_path` (empty, or ending with a separator),
// shallowest first, for as long as it returns true. True when every prefix was visited.
template <class Visit>
bool EachPrefix(std::string_view folder_path, Visit visit) {
  const char* const start = folder_path.data();
  const char* const end = start + folder_path.size();
  ByteString prefix;
  for (const char* at = start; at < end; at = platform::NextChar(at)) {
    while (at < end && !IsSeparator(*at)) at = platform::NextChar(at);
    if (at >= end) break; // no separator left: the rest is not a folder
    prefix.Clear();
    prefix.Append(start, static_cast<std::size_t>(at - start));
    if (!visit(prefix)) return false;
  }
  return true;
}

} // namespace

bool PassesThroughLink(std::string_view name) {
  const std::string_view folder_path = FolderPart(name);
  // Folders made or found whole before passed this test then.
  if constexpr (platform::kSaveCallsOverSize)
    if (FoldersStanding() == folder_path) return false;
  bool link = false;
  // Below a prefix that is missing, or is a file, nothing stands that could lead away.
  EachPrefix(folder_path, [&](const ByteString& prefix) {
    const platform::EntryKind kind = platform::LookUp(prefix.c_str());
    link = kind == platform::EntryKind::Link;
    return kind == platform::EntryKind::Folder;
  });
  return link;
}

void MakeFolders(Console& console, std::string_view folder_path) {
  if constexpr (platform::kSaveCallsOverSize)
    if (FoldersStanding() == folder_path) return;
  EachPrefix(folder_path, [&](const ByteString& prefix) {
    if (FolderStands(prefix)) return true;
    console.Write("Cannot make folder : ");
    console.WriteArchiveText(prefix);
    console.Write(kBell);
    console.WriteLine();
    EndRun(2);
  });
  if constexpr (platform::kSaveCallsOverSize) {
    FoldersStanding().Clear();
    FoldersStanding().Append(folder_path);
  }
}

namespace {

constexpr std::size_t kTemporaryNameLength = 11; // ~vxNNNN.tmp

// The folder for the temporary of `name`: beside the target, or where the target's folder
// leaves no room for a temporary name within the longest path, the nearest folder above
// that does; a target that fits always leaves room in the current folder.
std::string_view TemporaryFolder(std::string_view name) {
  std::string_view folder = FolderPart(name);
  while (folder.size() + kTemporaryNameLength > platform::LongestPath())
    folder = FolderPart(std::string_view(folder.data(), folder.size() - 1));
  return folder;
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
  if constexpr (platform::kNoSizeLimit) made = run.output_file.CreateNew(name) == File::Creation::Made;
  // Each temporary is made new, never opened over an existing file: a name that another
  // run takes first is passed over, so two runs in one folder never write into one file.
  const std::string_view folder = made ? std::string_view() : TemporaryFolder(name);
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
    const File::Creation creation = run.output_file.CreateNew(candidate);
    if (creation == File::Creation::Made) break;
    if (creation != File::Creation::NameTaken && platform::LookUp(candidate.c_str()) == platform::EntryKind::Missing)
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
  if (!in_place && platform::ReplaceFile(run.output_file.path().c_str(), name.c_str()) != 0) DiscardAndStop(run);
  run.output_file.Keep();
  platform::MarkAsDownloaded(name.c_str());
  run.console.Write("end.");
  run.console.WriteLine();
}

} // namespace vorrin
