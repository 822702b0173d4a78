/*
 * Forward reads stop at content_end_ and mark a short read as cut_short_; ReadAt reaches anywhere
 * within length_ and leaves the forward position where its bytes ended, so Read continues from
 * there.
 */
#include "archive/archive_input.hpp"

namespace vorrin {

bool InputReader::Seek(std::int64_t position) {
  if (position < 0 || position > length_) return false;
  position_ = position;
  return true;
}

bool InputReader::Read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t& got) {
  // Nothing past the archive's contents: a signature there is no part of the archive.
  const std::int64_t left = content_end_ - position_;
  // At position 100 with content_end_ 110, a count of 16 becomes 10; at or past the end it becomes
  // 0.
  if (left < static_cast<std::int64_t>(count)) count = left > 0 ? static_cast<std::uint32_t>(left) : 0;
  got = 0;
  if (count == 0) return true;
  if (!input_.ReadAt(position_, buffer, count, got)) return false;
  position_ += got;
  if (got < count) cut_short_ = true;
  return true;
}

bool InputReader::ReadAt(std::int32_t position, std::uint8_t* buffer, std::uint32_t count) {
  if (position < 0 || position + static_cast<std::int64_t>(count) > length_) return false;
  std::uint32_t got = 0;
  if (!input_.ReadAt(position, buffer, count, got)) return false;
  position_ = position + static_cast<std::int64_t>(got);
  return got == count;
}

} // namespace vorrin
