/*
 * Wraps one platform handle as a file that is read or written, each call reporting success.
 * CreateNew records the path, the open folder and where the leaf name starts, so place() later
 * names that same entry for Delete or a replace. Reads, writes, seeks and queries check IsOpen
 * first, and Close clears the handle even when it fails.
 */
#include "expander/file.hpp"

namespace vorrin {

bool File::TakePath(std::string_view path) {
  if (path.size() > platform::LongestPath()) return false;
  path_.Clear();
  path_.Append(path);
  return true;
}

bool File::OpenOwnExecutable() { return platform::OpenOwnExecutable(handle_) == 0; }

File::Creation File::CreateNew(platform::Handle folder, std::string_view path, std::size_t leaf) {
  if (!TakePath(path)) return Creation::Failed;
  folder_ = folder;
  leaf_ = leaf;
  const platform::ErrorCode error = platform::CreateNew(place(), handle_);
  if (error == 0) return Creation::Made;
  return platform::IsNameTaken(error) ? Creation::NameTaken : Creation::Failed;
}

bool File::SeekTo(std::int32_t position) { return IsOpen() && platform::SeekTo(handle_, position) == 0; }

bool File::ReadUpTo(std::uint8_t* buffer, std::uint32_t count, std::uint32_t& got) {
  if (!IsOpen()) return false;
  std::uint32_t done = 0;
  if (platform::Read(handle_, buffer, count, done) != 0) return false;
  got = done;
  return true;
}

bool File::WriteExact(const std::uint8_t* buffer, std::uint32_t count) {
  std::uint32_t done = 0;
  return IsOpen() && platform::Write(handle_, buffer, count, done) == 0 && done == count;
}

std::optional<std::int32_t> File::Length() {
  std::int64_t length = 0;
  if (!IsOpen() || platform::FileLength(handle_, length) != 0) return std::nullopt;
  // Casting through uint32 keeps the low 32 bits: a length of 0x100000005 gives 5, and 0x80000000
  // gives a negative value.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(length));
}

std::optional<bool> File::AtEnd() {
  std::int64_t position = 0, length = 0;
  if (!IsOpen() || platform::CurrentPosition(handle_, position) != 0 ||
      platform::FileLength(handle_, length) != 0)
    return std::nullopt;
  return position >= length;
}

bool File::Close() {
  if (!IsOpen()) return false;
  const platform::ErrorCode error = platform::Close(handle_);
  handle_ = platform::kNoHandle;
  return error == 0;
}

bool File::Delete() {
  const bool deleted = platform::Delete(place()) == 0;
  // Runs whether or not the deletion succeeded, so a failed delete also ends removal on a signal.
  platform::KeepOnInterrupt();
  return deleted;
}

void File::Keep() { platform::KeepOnInterrupt(); }

} // namespace vorrin
