// Reads an archive the way the expander does, record by record up to its last byte, and
// hands each member to a visitor (archive/archive_walk.hpp), reading ahead on a thread of
// its own where that pays. Every fault of the format becomes a ToolError that names the
// file, the member and what is wrong.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "archive/archive_input.hpp"
#include "archive/archive_locator.hpp"
#include "archive/archive_walk.hpp"
#include "archive/program_kind.hpp"
#include "tool/archive_file.hpp"
#include "tool/name_encoding.hpp"
#include "tool/progress_bar.hpp"

namespace vorrin {

class ArchiveReader {
public:
  // `source`, when given, is the file read in the place of `path` (ArchiveFile).
  ArchiveReader(const std::string& path, std::optional<std::int64_t> offset, const NameEncoding& encoding,
                const std::string& source = {});

  const std::string& path() const { return file_.path(); }
  const ArchiveLocation& location() const { return location_; }
  const Preamble& preamble() const { return location_.preamble; }
  bool IsProtected() const { return location_.preamble.password.enciphered; }
  SignatureState signature() const { return signature_; }
  std::int64_t file_length() const { return file_.Length(); }
  // The program in front of the archive.
  ProgramKind program_kind() const { return program_; }

  // The key for a protected archive; a ToolError when it fails the password check.
  void UsePassword(std::string password);

  // Reads every record up to the archive's last byte. `ahead`: the reading and decoding
  // run on a thread of their own (where one can be had) from the first small member on,
  // up to 1 MiB of contents ahead of the visitor, which is called on this thread as it
  // would be otherwise, with the same messages and errors in the same order.
  void Walk(MemberVisitor& visitor, ProgressBar& progress, bool ahead = false);

private:
  std::string Explain(ArchiveProblem problem) const;

  ArchiveFile file_;
  InputReader reader_;
  ProgramKind program_;
  ArchiveLocation location_;
  const NameEncoding& encoding_;
  SignatureState signature_;
  std::string password_;
};

} // namespace vorrin
