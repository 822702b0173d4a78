/*
 * Wraps a platform handle and the path it was opened by, and sends every failure into the pending
 * I/O error rather than returning it; CreateNew is the one call that hands the system's code back.
 * TakePath checks a path's length before any open or create stores it, so path_ holds the last
 * accepted name, and Delete and the interrupt removal work from that stored name. Each operation
 * on an open file goes through CheckOpen first, which records kFileNotOpen and does nothing else
 * when no handle is held.
 */
#include "driver/driver_file.hpp"

#include "driver/pending_io_error.hpp"

namespace vorrin {

// The check comes before anything is stored, so a refused path leaves path_ and the handle as they
// were.
bool DriverFile::TakePath(const std::string& path) {
  // A path the system cannot take whole is refused, never cut short to another name.
  if (path.size() > platform::LongestPath()) {
    SetPendingIoError(kPathTooLong);
    return false;
  }
  path_ = path;
  return true;
}

void DriverFile::OpenForReading(const std::string& path) {
  if (!TakePath(path)) return;
  // The open's result, zero or not, becomes the pending error; a path that is too long has already
  // set kPathTooLong and no open is tried.
  SetPendingIoError(platform::OpenForReading(path_.c_str(), handle_));
}

platform::ErrorCode DriverFile::CreateNew(const std::string& path) {
  if (!TakePath(path)) return kPathTooLong;
  const platform::ErrorCode error = platform::CreateNew(path_.c_str(), handle_);
  // The removal is registered only when the create succeeds, so a signal removes the file this
  // call made and never a name that already stood.
  if (error == 0) platform::RemoveOnInterrupt(path_.c_str());
  return error;
}

bool DriverFile::CheckOpen() {
  if (IsOpen()) return true;
  SetPendingIoError(kFileNotOpen);
  return false;
}

void DriverFile::SeekTo(std::int32_t position) {
  if (CheckOpen()) SetPendingIoError(platform::SeekTo(handle_, position));
}

bool DriverFile::ReadUpTo(std::uint8_t* buffer, std::uint32_t count, std::uint32_t& got) {
  if (!CheckOpen()) return false;
  std::uint32_t done = 0;
  const auto error = platform::Read(handle_, buffer, count, done);
  if (error != 0) {
    SetPendingIoError(error);
    return false;
  }
  got = done;
  return true;
}

void DriverFile::WriteExact(const std::uint8_t* buffer, std::uint32_t count) {
  if (!CheckOpen()) return;
  std::uint32_t done = 0;
  const auto error = platform::Write(handle_, buffer, count, done);
  // A write that reports no error but moves fewer bytes than asked still fails, as kWriteShort; a
  // full write stores 0.
  SetPendingIoError(error != 0 ? error : (done != count ? kWriteShort : 0));
}

std::int32_t DriverFile::Length() {
  if (!CheckOpen()) return -1;
  std::int64_t length = 0;
  const auto error = platform::FileLength(handle_, length);
  if (error != 0) {
    SetPendingIoError(error);
    return -1;
  }
  // Going through uint32 keeps the low 32 bits, so a length of 3,000,000,000 comes back as
  // -1,294,967,296.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(length));
}

bool DriverFile::AtEnd() {
  if (!CheckOpen()) return true;
  std::int64_t position = 0, length = 0;
  auto error = platform::CurrentPosition(handle_, position);
  if (error == 0) error = platform::FileLength(handle_, length);
  if (error != 0) {
    SetPendingIoError(error);
    return true;
  }
  // Both values are asked of the system on each call, so a position beyond the length also counts
  // as the end.
  return position >= length;
}

void DriverFile::Close() {
  if (!CheckOpen()) return;
  const auto error = platform::Close(handle_);
  // A second Close therefore stores kFileNotOpen rather than closing the same handle again.
  handle_ = platform::kNoHandle;
  SetPendingIoError(error);
}

void DriverFile::Delete() {
  SetPendingIoError(platform::Delete(path_.c_str()));
  // The interrupt removal is cleared whether or not the delete succeeded; neither step needs the
  // file to be open.
  platform::RemoveOnInterrupt(nullptr);
}

void DriverFile::Keep() { platform::RemoveOnInterrupt(nullptr); }

} // namespace vorrin
