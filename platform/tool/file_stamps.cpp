/*
 * Turns the system's file times into Windows file times and back, and answers questions about
 * files: by path, or by a descriptor already open. StatFacts makes the one statx call behind
 * ReadFileStamps, ReadFileFacts and InputFile::Facts. ToTimespec feeds both utimensat by path and
 * futimens on a NewFile.
 */
#include "platform/tool_support.hpp"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Seconds from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kEpochDifference = 11644473600;
// One tick is 100 nanoseconds.
constexpr std::int64_t kTicksPerSecond = 10000000;

std::uint64_t ToFileTime(std::int64_t seconds, std::int64_t nanoseconds) {
  // For example, second 1 and nanosecond 500 give (1 + 11644473600) * 10000000 + 5 =
  // 116444736010000005. Times before 1601 would be negative, so they become 0.
  const std::int64_t ticks = (seconds + kEpochDifference) * kTicksPerSecond + nanoseconds / 100;
  return ticks < 0 ? 0 : static_cast<std::uint64_t>(ticks);
}

timespec ToTimespec(std::uint64_t file_time) {
  timespec ts{};
  // A 0, including a time clamped to 0 on reading, becomes UTIME_OMIT, so that time is left
  // unchanged.
  if (file_time == 0) {
    ts.tv_nsec = UTIME_OMIT;
    return ts;
  }
  const auto ticks = static_cast<std::int64_t>(file_time);
  // Undoes ToFileTime: 116444736010000005 gives 11644473601 - 11644473600 = 1 second, and 5 * 100
  // = 500 nanoseconds.
  ts.tv_sec = static_cast<time_t>(ticks / kTicksPerSecond - kEpochDifference);
  ts.tv_nsec = static_cast<long>(ticks % kTicksPerSecond * 100);
  return ts;
}

// One statx of `path` from `at` (`path` empty: of `at` itself).
int StatFacts(int at, const char* path, FileFacts& out) {
  struct statx sx {};
  // AT_EMPTY_PATH with an empty path makes statx describe `at` itself, which is how
  // InputFile::Facts works.
  const int flags = path[0] == '\0' ? AT_EMPTY_PATH : 0;
  if (statx(at, path, flags, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return errno;
  out.kind = S_ISREG(sx.stx_mode) ? FileKind::Regular : S_ISDIR(sx.stx_mode) ? FileKind::Folder : FileKind::Other;
  out.size = sx.stx_size;
  out.stamps.last_access = ToFileTime(sx.stx_atime.tv_sec, sx.stx_atime.tv_nsec);
  out.stamps.last_write = ToFileTime(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
  // The birth time counts only if the file system reported it in stx_mask.
  out.stamps.creation = (sx.stx_mask & STATX_BTIME) != 0
                            ? ToFileTime(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec)
                            : out.stamps.last_write;
  return 0;
}

} // namespace

int ReadFileStamps(const char* path, FileStamps& out) {
  FileFacts facts;
  const int error = StatFacts(AT_FDCWD, path, facts);
  if (error == 0) out = facts.stamps;
  return error;
}

int ReadFileFacts(const char* path, FileFacts& out) {
  // An empty path would otherwise reach StatFacts as AT_EMPTY_PATH on AT_FDCWD and describe the
  // current folder.
  if (path[0] == '\0') return ENOENT;
  return StatFacts(AT_FDCWD, path, out);
}

InputFile::~InputFile() {
  if (descriptor_ >= 0) close(descriptor_);
}

int InputFile::Open(const char* path) {
  // Opening again closes the earlier file first. After a failed open the descriptor stays
  // negative, so the destructor skips it.
  if (descriptor_ >= 0) close(descriptor_);
  do descriptor_ = open(path, O_RDONLY | O_CLOEXEC);
  while (descriptor_ < 0 && errno == EINTR);
  return descriptor_ < 0 ? errno : 0;
}

int InputFile::Read(void* into, std::size_t count, std::size_t& got) {
  got = 0;
  while (got < count) {
    // read may return fewer bytes than asked, so it loops. After an error, `got` still counts the
    // bytes already read.
    const ssize_t n = read(descriptor_, static_cast<char*>(into) + got, count - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // End of file: `got` is then below `count`, and the result is still 0.
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return 0;
}

int InputFile::Facts(FileFacts& out) const { return StatFacts(descriptor_, "", out); }

int WriteFileStamps(const char* path, std::uint64_t last_access, std::uint64_t last_write) {
  // utimensat takes the access time first, then the modification time.
  const timespec times[2] = {ToTimespec(last_access), ToTimespec(last_write)};
  return utimensat(AT_FDCWD, path, times, 0) != 0 ? errno : 0;
}

// The system keeps the creation time itself.
int NewFile::WriteStamps(const FileStamps& stamps) {
  const timespec times[2] = {ToTimespec(stamps.last_access), ToTimespec(stamps.last_write)};
  return futimens(descriptor_, times) != 0 ? errno : 0;
}

} // namespace platform
