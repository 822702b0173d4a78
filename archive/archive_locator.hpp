// Finds the archive inside a self-extracting file: where the program in front of it ends
// (archive/program_end.hpp), as every expander of this format puts it, or where the user
// says. There the signed 32-bit StoredTotalSize must equal the file's length (or, in a
// signed file, the length without the signature that follows the archive) and a sound
// preamble follow, with blocks that fit the rest of the file. No other place is tried:
// other data holds what looks like a preamble often enough.
#pragma once

#include <cstdint>
#include <optional>

#include "archive/archive_input.hpp"
#include "container/preamble.hpp"

namespace vorrin {

struct ArchiveLocation {
  std::int64_t offset = 0;       // where StoredTotalSize stands
  std::int64_t blocks_start = 0; // the first byte after the preamble
  // The end of the archive: the end of the file, or of a signed file the start of its
  // signature (container/certificate_table.hpp).
  std::int64_t content_end = 0;
  Preamble preamble;
};

// Why no archive was found, for the front end to say.
enum class ArchiveAbsence {
  NotAtOffset,       // none at the offset the caller named
  NotFound,          // none where the program ends: not a self-extracting file of this format
  CutShort,          // the archive of one of this system's expanders records more bytes than the file has
  LongerThanArchive, // ... and fewer: something was appended after the archive
};

struct LocatedArchive {
  std::optional<ArchiveLocation> location;
  ArchiveAbsence absence = ArchiveAbsence::NotFound; // when there is no location
  std::int32_t recorded_size = 0; // CutShort, LongerThanArchive: the size the archive records
};

// The archive at exactly this offset, if one is there. Its blocks are not looked at: damage
// there is reported as damage when they are read, not as no archive.
std::optional<ArchiveLocation> ArchiveAt(InputReader& file, std::int64_t offset);

// What follows the archive (container/certificate_table.hpp): nothing, a signature's
// certificate table that is well-formed, or other data where a signature stands.
enum class SignatureState { None, WellFormed, Unrecognised };
SignatureState SignatureAfter(InputReader& file, const ArchiveLocation& location);

// `forced`: take only this offset. When one is found, the reader's content ends where the
// archive does.
LocatedArchive LocateArchive(InputReader& file, std::optional<std::int64_t> forced);

} // namespace vorrin
