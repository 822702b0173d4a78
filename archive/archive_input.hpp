// A self-extracting file as any front end has it: a file the archive tool opened, or one
// handed to the page. The front end supplies the reads; everything of this floor goes
// through an InputReader over them.
#pragma once

#include <cstdint>

#include "container/archive_source.hpp"
#include "container/certificate_table.hpp"

namespace vorrin {

class ArchiveInput {
public:
  virtual std::int64_t Length() const = 0;
  // Up to `count` bytes from `position` into `buffer`; `got` is how many arrived, fewer
  // only at the end of the file. False when the system refused the read.
  virtual bool ReadAt(std::int64_t position, std::uint8_t* buffer, std::uint32_t count, std::uint32_t& got) = 0;

protected:
  ~ArchiveInput() = default;
};

// Positioned reads for finding the archive, then strictly forward reads for the preamble
// and the blocks, which never go past the end of the archive's contents.
class InputReader final : public ArchiveSource, public PositionedReader {
public:
  explicit InputReader(ArchiveInput& input) : input_(input), length_(input.Length()), content_end_(length_) {}

  std::int64_t length() const { return length_; }

  // False for a position outside the file.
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

  // A read came short before the end of the file as it was when opened: the file has been
  // cut short since, and whatever the reading reports next is that.
  bool cut_short() const { return cut_short_; }

private:
  ArchiveInput& input_;
  std::int64_t length_;
  std::int64_t content_end_;
  std::int64_t position_ = 0;
  bool cut_short_ = false;
};

} // namespace vorrin
