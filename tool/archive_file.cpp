#include "tool/archive_file.hpp"

#include <filesystem>
#include <system_error>

#include "tool/tool_error.hpp"

namespace vorrin {

ArchiveFile::ArchiveFile(const std::string& path) : path_(path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) throw ToolError(path + ": no such file");
  in_.open(path, std::ios::binary);
  if (!in_) throw ToolError(path + ": cannot open");
  in_.seekg(0, std::ios::end);
  length_ = static_cast<std::int64_t>(in_.tellg());
  in_.seekg(0);
  if (!in_ || length_ < 0) throw ToolError(path + ": cannot read");
  content_end_ = length_;
}

bool ArchiveFile::Seek(std::int64_t position) {
  in_.clear();
  in_.seekg(static_cast<std::streamoff>(position));
  if (!in_) return false;
  position_ = position;
  return true;
}

bool ArchiveFile::Read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t& got) {
  // Nothing past the archive's contents: a signature there is no part of the archive.
  const std::int64_t left = content_end_ - position_;
  if (left < static_cast<std::int64_t>(count)) count = left > 0 ? static_cast<std::uint32_t>(left) : 0;
  in_.read(reinterpret_cast<char*>(buffer), static_cast<std::streamsize>(count));
  got = static_cast<std::uint32_t>(in_.gcount());
  position_ += got;
  if (in_.bad()) return false;
  in_.clear(); // the end of the file is not a failure
  return true;
}

bool ArchiveFile::ReadAt(std::int32_t position, std::uint8_t* buffer, std::uint32_t count) {
  if (position < 0 || position + static_cast<std::int64_t>(count) > length_ || !Seek(position)) return false;
  in_.read(reinterpret_cast<char*>(buffer), static_cast<std::streamsize>(count));
  const auto got = static_cast<std::uint32_t>(in_.gcount());
  position_ += got;
  in_.clear();
  return got == count;
}

} // namespace vorrin
