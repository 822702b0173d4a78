/*
 * Opens the archive file once and finds its length by seeking to its end. ReadAt then seeks only
 * when asked for a position other than where the last read left the stream. After a failed seek or
 * read, the position is set to -1, so the next call always seeks again.
 */
#include "tool/archive_file.hpp"

#include <filesystem>
#include <system_error>

#include "tool/tool_error.hpp"
#include "tool/utf8_path.hpp"

namespace vorrin {

ArchiveFile::ArchiveFile(const std::string& path, const std::string& source) : path_(path) {
  // With no source, the file named by `path` is the one read.
  const std::string& file = source.empty() ? path : source;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(PathOf(file), ec)) throw ToolError(path + ": no such file");
  in_.open(PathOf(file), std::ios::binary);
  if (!in_) throw ToolError(path + ": cannot open");
  in_.seekg(0, std::ios::end);
  length_ = static_cast<std::int64_t>(in_.tellg());
  in_.seekg(0);
  if (!in_ || length_ < 0) throw ToolError(path + ": cannot read");
  position_ = 0;
}

bool ArchiveFile::ReadAt(std::int64_t position, std::uint8_t* buffer, std::uint32_t count, std::uint32_t& got) {
  got = 0;
  if (position != position_) {
    // Flags left set by an earlier failure would make seekg fail too, so they are cleared first.
    in_.clear();
    in_.seekg(static_cast<std::streamoff>(position));
    if (!in_) {
      position_ = -1;
      return false;
    }
  }
  in_.read(reinterpret_cast<char*>(buffer), static_cast<std::streamsize>(count));
  got = static_cast<std::uint32_t>(in_.gcount());
  if (in_.bad()) {
    position_ = -1;
    return false;
  }
  // A short read at the end sets eofbit and failbit; clearing them lets later reads work, and
  // `got` carries the short count.
  in_.clear(); // the end of the file is not a failure
  position_ = position + got;
  return true;
}

} // namespace vorrin
