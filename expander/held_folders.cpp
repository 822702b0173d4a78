#include "expander/held_folders.hpp"

#include <cstring>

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

bool NameTheSamePath(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && !(IsSeparator(a[i]) && IsSeparator(b[i]))) return false;
  return true;
}

void HeldFolders::LetGoBelow(std::size_t depth) {
  while (count_ > depth) platform::Close(held_[--count_].handle);
}

HeldFolders::Reach HeldFolders::Hold(std::string_view folder_path, bool make) {
  reach_ = Walk(folder_path, make);
  return reach_;
}

HeldFolders::Reach HeldFolders::Walk(std::string_view folder_path, bool make) {
  // The folders held that the new path passes through too: equal bytes from the start, so
  // the same characters and separators.
  std::size_t keep = 0;
  if constexpr (platform::kSaveCallsOverSize) {
    keep = count_;
    while (keep > 0 && (held_[keep - 1].end > folder_path.size() ||
                        std::memcmp(path_.c_str(), folder_path.data(), held_[keep - 1].end) != 0))
      --keep;
  }
  LetGoBelow(keep);

  const char* const start = folder_path.data();
  const char* const end = start + folder_path.size();
  for (const char* at = start + PathLengthAt(keep); at < end; at = platform::NextChar(at)) {
    const char* const leaf = at;
    while (at < end && !IsSeparator(*at)) at = platform::NextChar(at);
    if (at >= end) break; // no separator left: the rest is not a folder
    // Two separators in a row stand for the same folder, as they do for the system.
    if (at == leaf) continue;
    prefix_.Clear();
    prefix_.Append(start, static_cast<std::size_t>(at - start));
    const platform::Place place{FolderAt(count_), prefix_.c_str(), prefix_.c_str() + (leaf - start)};
    platform::Handle folder;
    Reach kind = platform::OpenFolder(place, folder);
    if (make && kind == Reach::Missing && platform::MakeFolder(place) == 0) kind = platform::OpenFolder(place, folder);
    if (kind != Reach::Folder) return kind;
    if constexpr (!kWindows) {
      // Only a POSIX path can hold more folders than there is room for.
      if (count_ == kDeepest) {
        platform::Close(folder);
        return Reach::File;
      }
    }
    held_[count_++] = Held{folder, static_cast<std::size_t>(at - start) + 1};
    if constexpr (platform::kSaveCallsOverSize) {
      path_.Clear();
      path_.Append(start, static_cast<std::size_t>(at - start) + 1);
    }
  }
  folder_part_length_ = folder_path.size();
  return Reach::Folder;
}

} // namespace vorrin
