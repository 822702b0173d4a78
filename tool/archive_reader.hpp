// Reads an archive the way the expander does, record by record up to its last byte, and
// hands each member to a visitor. Every fault of the format becomes a ToolError that names
// the file, the member and what is wrong.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "container/byte_sink.hpp"
#include "container/member_record.hpp"
#include "tool/archive_file.hpp"
#include "tool/archive_locator.hpp"
#include "tool/name_encoding.hpp"
#include "tool/progress_bar.hpp"

namespace vorrin {

class BlockStream;
class MemberDecoder;
class RecordSteps;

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

class ArchiveReader {
public:
  ArchiveReader(const std::string& path, std::optional<std::int64_t> offset, const NameEncoding& encoding);

  const std::string& path() const { return file_.path(); }
  const ArchiveLocation& location() const { return location_; }
  const Preamble& preamble() const { return location_.preamble; }
  bool IsProtected() const { return location_.preamble.password.enciphered; }
  // A signature follows the archive (container/certificate_table.hpp).
  bool IsSigned() const { return location_.content_end < file_.length(); }
  std::int64_t file_length() const { return file_.length(); }

  // The key for a protected archive; a ToolError when it fails the password check.
  void UsePassword(std::string password);

  // Reads every record up to the archive's last byte. `ahead`: the reading and decoding
  // run on a thread of their own (where one can be had) from the first small member on,
  // up to 1 MiB of contents ahead of the visitor, which is called on this thread as it
  // would be otherwise, with the same messages and errors in the same order.
  void Walk(MemberVisitor& visitor, ProgressBar& progress, bool ahead = false);

private:
  // Reads records from the stream's position (`previous`: the name of the record before)
  // up to the archive's last byte and returns true; with `until_small`, returns false
  // instead right after a folder entry or a small file member that is not the last.
  bool ReadRecords(BlockStream& stream, MemberDecoder& decoder, RecordSteps& steps, ByteString& previous,
                   bool until_small);

  ArchiveFile file_;
  ArchiveLocation location_;
  const NameEncoding& encoding_;
  std::string password_;
};

} // namespace vorrin
