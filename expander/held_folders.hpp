// The folders on the way to the member being handled, open from the current folder down,
// each opened in the one above it and never through a link, and held until a member leads
// elsewhere. Every look-up and every write for a member goes through the deepest one, so
// no folder swapped for a link during the run leads a write outside: the swap makes the
// operation fail instead. The folders held for one member are where the next one in the
// same folder starts, so a tree's members do not open the same folders again (except in
// the program with a size to keep to, which walks every path anew).
// Names are stepped one character at a time, so a double-byte character's second byte is
// never taken for a separator; both '\' and '/' separate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "container/byte_string.hpp"
#include "platform/platform.hpp"

namespace vorrin {

bool IsSeparator(char c);

// The name up to and including its last separator; empty when it has none.
// `name` lies in a string that goes on with at least a zero byte after it.
std::string_view FolderPart(std::string_view name);

// Whether two names are written as the same path: the same bytes, '\\' and '/' alike.
bool NameTheSamePath(std::string_view a, std::string_view b);

class HeldFolders {
public:
  // What a walk came to: Folder when every folder of the path is held; else what stands
  // at the first that is not: Missing (nothing, when only looking; with `make`, a folder
  // that could not be made either), Link (where a folder should be) or File (a file, or a
  // folder that cannot be opened).
  using Reach = platform::EntryKind;

  // Holds every folder of `folder_path` (empty, or ending with a separator), shallowest
  // first, keeping those the path shares with the one held. With `make`, a missing folder
  // is made; without, the walk stops there. Unless Folder, the folders above the one that
  // failed stay held, and FailedPrefix names it.
  Reach Hold(std::string_view folder_path, bool make);
  // What the last Hold came to.
  Reach reach() const { return reach_; }
  // The path of the folder that stopped the last Hold, without its separator.
  const ByteString& FailedPrefix() const { return prefix_; }

  // The number of folders held, and the handle and path length (through its separator) of
  // the one at `depth` (0: the current folder, path length 0).
  std::size_t depth() const { return count_; }
  platform::Handle FolderAt(std::size_t depth) const {
    return depth == 0 ? platform::kCurrentFolder : held_[depth - 1].handle;
  }
  std::size_t PathLengthAt(std::size_t depth) const { return depth == 0 ? 0 : held_[depth - 1].end; }

  // The length of the folder part that the last Hold held whole: where a name in the
  // deepest folder held starts.
  std::size_t folder_part_length() const { return folder_part_length_; }

  // `name` (whole, zero-terminated), whose folder part the last Hold held whole, as a place
  // in the deepest folder held: its own name there starts after the folder part (which may
  // end with more separators than the folders held account for).
  platform::Place PlaceOf(const char* name) const {
    return platform::Place{FolderAt(count_), name, name + folder_part_length_};
  }

private:
  // Closes the folders held below `depth`, the deepest first.
  void LetGoBelow(std::size_t depth);
  Reach Walk(std::string_view folder_path, bool make);

#if defined(_WIN32)
  static constexpr bool kWindows = true;
#else
  static constexpr bool kWindows = false;
#endif
  // Enough for any path Windows can open (at most half as many folders as bytes); a POSIX
  // path deeper than this is refused as a folder that cannot be made.
  static constexpr std::size_t kDeepest = 2048;
  struct Held {
    platform::Handle handle;
    std::size_t end; // the length of its path, through its separator
  };
  Held held_[kDeepest];
  std::size_t count_ = 0;
  Reach reach_ = Reach::Folder;
  std::size_t folder_part_length_ = 0; // of the path the last Hold held whole
  // The path of the deepest folder held, through its separator. Kept only where the
  // folders held are kept from one path to the next (platform::kSaveCallsOverSize);
  // elsewhere every path is walked from the current folder.
  ByteString path_;
  ByteString prefix_; // the folder being opened, or the last that failed
};

} // namespace vorrin
