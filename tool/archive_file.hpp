// A file the tool reads an archive from: positioned reads for finding the archive, then
// strictly forward reads for the preamble and the blocks.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

#include "container/archive_source.hpp"
#include "container/certificate_table.hpp"

namespace vorrin {

class ArchiveFile final : public ArchiveSource, public PositionedReader {
public:
  // Raises a ToolError when the file cannot be opened.
  explicit ArchiveFile(const std::string& path);

  const std::string& path() const { return path_; }
  std::int64_t length() const { return length_; }

  // False when the system refused.
  bool Seek(std::int64_t position);
  std::int64_t Position() const { return position_; }

  // Reads no further than the end of the archive's contents.
  bool Read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t& got) override;
  // At or past the end of the archive's contents.
  bool AtEnd() override { return position_ >= content_end_; }

  // Anywhere in the file, the signature too. Moves the read position: the next Read goes
  // on from where this one ends.
  bool ReadAt(std::int32_t position, std::uint8_t* buffer, std::uint32_t count) override;

  // Where the archive's contents end: the end of the file, or of a signed file the start
  // of the signature (with its padding).
  std::int64_t content_end() const { return content_end_; }
  void EndContentAt(std::int64_t end) { content_end_ = end; }

private:
  std::string path_;
  std::ifstream in_;
  std::int64_t length_ = 0;
  std::int64_t content_end_ = 0;
  std::int64_t position_ = 0;
};

} // namespace vorrin
