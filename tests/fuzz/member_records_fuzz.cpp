// Any bytes as the plain byte sequence of an archive's member records, read the way the
// expander's extraction loop reads them: name, safe-name rule, folders along the path, header,
// and the member's data decoded and skipped.
//
// Every name the safe-name rule lets through must stay inside the target folder at every
// step the loop takes with it: each folder prefix it makes (shallowest first; an empty
// prefix stops the run) and the file it opens, read both as this system reads a path ('\'
// becomes '/') and as Windows does ('\' and '/' both separate, and a component of dots and
// blanks may stand for "..").
//
// The names read must also come back unchanged through the writing side: coded after their
// predecessors and read again.
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "container/block_writer.hpp"
#include "container/member_record.hpp"
#include "container/safe_name.hpp"
#include "decode/member_decoder.hpp"
#include "tests/fuzz/fuzz_support.hpp"

namespace vorrin::fuzz {
namespace {

enum class PathRules { Posix, Windows };

// A component that stands for the folder above: "..", and under Windows, which drops
// trailing dots and blanks, any of dots and blanks with at least two dots.
bool IsParent(std::string_view component, PathRules rules) {
  if (rules == PathRules::Posix) return component == "..";
  return component.find_first_not_of(". ") == std::string_view::npos &&
         std::count(component.begin(), component.end(), '.') >= 2;
}

// A component that stands for the folder itself.
bool IsHere(std::string_view component, PathRules rules) {
  if (rules == PathRules::Posix) return component.empty() || component == ".";
  return component.find_first_not_of(". ") == std::string_view::npos && !IsParent(component, rules);
}

// Whether a relative `path` stays inside the folder it is taken from, by its text alone (the
// loop makes folders and plain files, never links). Both rules split at '\' and '/': the
// POSIX backend turns every '\' into '/'.
bool StaysInside(std::string_view path, PathRules rules) {
  if (!path.empty() && (path.front() == '/' || path.front() == '\\')) return false; // rooted
  // Under Windows a drive or an alternate stream leaves the folder too.
  if (rules == PathRules::Windows && path.find(':') != std::string_view::npos) return false;
  int depth = 0;
  for (std::size_t start = 0;;) {
    const std::size_t end = path.find_first_of("\\/", start);
    const std::string_view component =
        path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (IsParent(component, rules)) {
      if (--depth < 0) return false;
    } else if (!IsHere(component, rules)) {
      ++depth;
    }
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

void CheckInside(std::string_view path) {
  FUZZ_CHECK(StaysInside(path, PathRules::Posix));
  FUZZ_CHECK(StaysInside(path, PathRules::Windows));
}

// The folders the loop makes for a folder path (empty, or ending with '\'), in order. False
// when the run stops at an empty prefix.
bool CheckFolders(std::string_view folder_path) {
  for (std::size_t at = folder_path.find('\\'); at != std::string_view::npos; at = folder_path.find('\\', at + 1)) {
    const std::string_view prefix = folder_path.substr(0, at);
    if (prefix.empty()) return false; // "Cannot make folder : ", and the run ends
    CheckInside(prefix);
  }
  return true;
}

// The name up to and including its last '\'.
std::string_view FolderPartOf(std::string_view name) {
  const std::size_t last = name.rfind('\\');
  return last == std::string_view::npos ? std::string_view() : name.substr(0, last + 1);
}

void CheckNamesCodeBack(const std::vector<std::string>& names) {
  MemorySink sink;
  BlockWriter writer(sink);
  std::string previous;
  std::vector<std::string> coded;
  for (const std::string& name : names) {
    if (name.empty()) continue; // no writer stores one
    const std::vector<std::uint8_t> bytes = EncodeMemberName(name, previous);
    if (bytes.empty()) {
      // Only a name starting with the marker that cannot reuse its predecessor has no coding.
      FUZZ_CHECK(static_cast<std::uint8_t>(name[0]) == kPrefixMarker);
      continue;
    }
    // The shorter of the two codings: never longer than the plain one, where there is one.
    if (static_cast<std::uint8_t>(name[0]) != kPrefixMarker) FUZZ_CHECK(bytes.size() <= name.size() + 1);
    writer.Put(bytes);
    coded.push_back(name);
    previous = name;
  }
  writer.Finish();
  if (coded.empty()) return;
  MemoryArchiveSource source(sink.bytes);
  ThrowingFaultSink faults;
  BlockStream stream(source, faults);
  ByteString read_previous;
  for (const std::string& name : coded) FUZZ_CHECK(ReadMemberName(stream, read_previous) == name);
  FUZZ_CHECK(stream.EndOfArchive());
}

} // namespace
} // namespace vorrin::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vorrin;
  using namespace vorrin::fuzz;
  test::MemoryBlockStream blocks(std::span<const std::uint8_t>(data, size));
  BlockStream& stream = blocks.stream();
  auto decoder = std::make_unique<MemberDecoder>(stream, blocks.faults());

  std::vector<std::string> names;
  ByteString previous;
  try {
    stream.ClearEndOfArchive();
    do {
      const std::string name(ReadMemberName(stream, previous));
      names.push_back(name);
      // Past an unsafe name the expander stops; the records go on here for their coding.
      const bool safe = IsSafeMemberName(name);
      if (IsFolderEntry(name)) {
        if (safe) CheckFolders(std::string_view(name).substr(0, name.size() - 1));
        continue;
      }
      const MemberHeader header = ReadMemberHeader(stream);
      if (safe && CheckFolders(FolderPartOf(name))) CheckInside(name);
      decoder->DecodeMember(header.size, nullptr);
    } while (!stream.EndOfArchive());
  } catch (const FaultError& error) {
    FUZZ_CHECK(error.report.fault == Fault::ReadPastEnd || error.report.fault == Fault::BadMatch);
  }
  CheckNamesCodeBack(names);
  return 0;
}
