// The POSIX backend, tested through platform.hpp only. Every test runs inside a fresh
// folder that is also the current directory, so relative names are exercised too.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/platform.hpp"
#include "tests/support/files.hpp"
#include "tests/support/temp_dir.hpp"

namespace vorrin {
namespace {

namespace fs = std::filesystem;
using platform::EntryKind;
using platform::Handle;
using platform::kNoHandle;

// The fixture's only state is dir_. CreateHolding writes through the platform alone, so the
// reading tests check bytes that the platform itself wrote.
class PosixPlatform : public ::testing::Test {
protected:
  // Creates `path` holding `text` through the platform and closes it.
  void CreateHolding(const char* path, const std::string& text) {
    Handle file = kNoHandle;
    // An ASSERT in this void helper returns only from the helper. The calling test keeps running
    // but is still marked failed.
    ASSERT_EQ(platform::CreateNew(path, file), 0) << path;
    std::uint32_t done = 0;
    ASSERT_EQ(platform::Write(file, text.data(), static_cast<std::uint32_t>(text.size()), done), 0);
    // A single Write must take the whole text, or the helper fails.
    ASSERT_EQ(done, text.size());
    ASSERT_EQ(platform::Close(file), 0);
  }

  // A fixture member is built before each TEST_F body and destroyed after it, so every test gets
  // its own folder.
  test::WorkingDir dir_{"vorrin-platform"};
};

// The platform is given '\\' as its separator and std::filesystem checks with '/'. Each pair shows
// a backslash became a folder step, not part of a file name.
TEST_F(PosixPlatform, BackslashesSeparateFolders) {
  ASSERT_EQ(platform::MakeFolder("a"), 0);
  ASSERT_EQ(platform::MakeFolder("a\\c"), 0);
  CreateHolding("a\\b.txt", "xyz");
  EXPECT_EQ(test::ReadFileBytes("a/b.txt"), "xyz");
  EXPECT_TRUE(fs::is_directory("a/c"));
  EXPECT_EQ(platform::LookUp("a\\b.txt"), EntryKind::File);
  EXPECT_EQ(platform::LookUp("a\\c"), EntryKind::Folder);

  Handle file = kNoHandle;
  ASSERT_EQ(platform::OpenForReading("a\\b.txt", file), 0);
  char buffer[8] = {};
  std::uint32_t done = 0;
  // The buffer holds 8 bytes but the file only 3, so done must report 3 and the string is cut to
  // it.
  EXPECT_EQ(platform::Read(file, buffer, sizeof buffer, done), 0);
  EXPECT_EQ(std::string(buffer, done), "xyz");
  EXPECT_EQ(platform::Close(file), 0);

  EXPECT_EQ(platform::Delete("a\\b.txt"), 0);
  EXPECT_FALSE(fs::exists("a/b.txt"));
}

// A folder held open keeps meaning the folder that was opened: what is made in it lands
// there even once its name leads elsewhere, and a link is never opened as a folder.
TEST_F(PosixPlatform, AFolderHeldOpenIsWorkedInByItsHandle) {
  fs::create_directories("d");
  fs::create_directories("outside");
  // "link" is a symlink to a real folder; OpenFolder reports it as Link instead of following it.
  fs::create_directory_symlink("outside", "link");
  test::WriteFileBytes("file", "x");
  Handle held = kNoHandle;
  EXPECT_EQ(platform::OpenFolder(platform::InCurrentFolder("link"), held), EntryKind::Link);
  EXPECT_EQ(platform::OpenFolder(platform::InCurrentFolder("file"), held), EntryKind::File);
  EXPECT_EQ(platform::OpenFolder(platform::InCurrentFolder("missing"), held), EntryKind::Missing);
  // Three refusals in a row leave held at kNoHandle; a failed OpenFolder never hands back a
  // handle.
  EXPECT_EQ(held, kNoHandle);
  ASSERT_EQ(platform::OpenFolder(platform::InCurrentFolder("d"), held), EntryKind::Folder);

  // The folder is swapped for a link to another.
  fs::rename("d", "d.moved");
  // From here the name "d" leads to "outside". Everything below through `held` must still land in
  // d.moved.
  fs::create_directory_symlink("outside", "d");
  const char name[] = "d\\f.txt";
  // The third member points two characters into name, past "d\\", so it is "f.txt", the part below
  // the held folder.
  const platform::Place place{held, name, name + 2};
  Handle file = kNoHandle;
  ASSERT_EQ(platform::CreateNew(place, file), 0);
  ASSERT_EQ(platform::Close(file), 0);
  EXPECT_EQ(platform::LookUp(place), EntryKind::File);
  const char temporary[] = "d\\t.tmp";
  ASSERT_EQ(platform::CreateNew(platform::Place{held, temporary, temporary + 2}, file), 0);
  ASSERT_EQ(platform::Close(file), 0);
  ASSERT_EQ(platform::ReplaceFile(platform::Place{held, temporary, temporary + 2}, place), 0);
  // The last part can be a separate literal; it need not point into the full name.
  ASSERT_EQ(platform::MakeFolder(platform::Place{held, "d\\sub", "sub"}), 0);
  EXPECT_TRUE(fs::is_regular_file("d.moved/f.txt"));
  EXPECT_TRUE(fs::is_directory("d.moved/sub"));
  // Nothing was made through the link that now stands at "d".
  EXPECT_TRUE(fs::is_empty("outside"));
  EXPECT_EQ(platform::Delete(place), 0);
  EXPECT_FALSE(fs::exists("d.moved/f.txt"));

  // A link standing at a file's own name is never created through.
  fs::create_symlink("../outside/new.txt", "d.moved/dangling");
  EXPECT_TRUE(platform::IsNameTaken(platform::CreateNew(platform::Place{held, "d\\dangling", "dangling"}, file)));
  EXPECT_TRUE(fs::is_empty("outside"));
  // A folder handle is closed with the same Close as a file handle.
  EXPECT_EQ(platform::Close(held), 0);
}

TEST_F(PosixPlatform, LookUpTellsWhatStandsThere) {
  test::WriteFileBytes("file", "x");
  fs::create_directory("folder");
  fs::create_symlink("nowhere", "dangling");
  fs::create_directory_symlink("folder", "folder_link");
  const struct {
    const char* path;
    EntryKind kind;
  } cases[] = {
      {"missing", EntryKind::Missing},     {"folder\\missing", EntryKind::Missing},
      {"file\\below", EntryKind::Missing}, {"", EntryKind::Missing},
      {"file", EntryKind::File},           {"dangling", EntryKind::Link},
      {"folder", EntryKind::Folder},       {"folder_link", EntryKind::Link},
  };
  // The path is streamed in quotes so that a failing empty path still shows in the message.
  for (const auto& c : cases) EXPECT_EQ(platform::LookUp(c.path), c.kind) << '"' << c.path << '"';
}

TEST_F(PosixPlatform, MakeFolderRefusesWhatCannotBeMade) {
  test::WriteFileBytes("file", "x");
  ASSERT_EQ(platform::MakeFolder("folder"), 0);
  // The cases are: already a folder, already a file, below a file, below a missing folder (no
  // parents are made), and empty.
  for (const char* path : {"folder", "file", "file\\below", "missing\\below", ""})
    EXPECT_NE(platform::MakeFolder(path), 0) << '"' << path << '"';
}

// A new file is made only where nothing stands: what is there stays as it was.
TEST_F(PosixPlatform, CreateNewLeavesWhatExists) {
  test::WriteFileBytes("old.txt", "old");
  fs::create_directory("folder");
  for (const char* path : {"old.txt", "folder"}) {
    // The handle starts at a non-empty value so the test proves a failed CreateNew resets it to
    // kNoHandle.
    Handle file = 1234;
    const platform::ErrorCode error = platform::CreateNew(path, file);
    EXPECT_TRUE(platform::IsNameTaken(error)) << path << ": " << error;
    EXPECT_EQ(file, kNoHandle) << path;
  }
  EXPECT_EQ(test::ReadFileBytes("old.txt"), "old");
  Handle file = kNoHandle;
  // A missing parent folder is a failure, but not the "name taken" kind.
  EXPECT_FALSE(platform::IsNameTaken(platform::CreateNew("missing\\file", file)));
}

TEST_F(PosixPlatform, OpeningFailsWithoutAHandle) {
  fs::create_directory("folder");
  for (const char* path : {"missing", "folder", "missing\\file"}) {
    // The same preset shows OpenForReading clears the handle on failure, a folder included.
    Handle file = 1234;
    EXPECT_NE(platform::OpenForReading(path, file), 0) << path;
    EXPECT_EQ(file, kNoHandle) << path;
  }
  Handle file = 1234;
  EXPECT_NE(platform::CreateNew("folder", file), 0);
  EXPECT_EQ(file, kNoHandle);
  EXPECT_NE(platform::CreateNew("missing\\file", file), 0);
  EXPECT_EQ(file, kNoHandle);
}

TEST_F(PosixPlatform, ReadCountsUpToTheEndThenZero) {
  const std::string text(10000, 'q');
  CreateHolding("data", text);
  Handle file = kNoHandle;
  ASSERT_EQ(platform::OpenForReading("data", file), 0);
  std::vector<char> buffer(4096);
  std::vector<std::uint32_t> counts;
  for (int round = 0; round < 4; ++round) {
    // Each read must overwrite the preset 99, including the final read that returns nothing.
    std::uint32_t done = 99;
    ASSERT_EQ(platform::Read(file, buffer.data(), 4096, done), 0);
    counts.push_back(done);
  }
  // 10000 bytes = 4096 + 4096 + 1808. The fourth read at the end succeeds with 0 bytes.
  EXPECT_EQ(counts, (std::vector<std::uint32_t>{4096, 4096, 1808, 0}));
  EXPECT_EQ(platform::Close(file), 0);
}

TEST_F(PosixPlatform, PositionsAndLengthIncludingPastTheEnd) {
  Handle file = kNoHandle;
  ASSERT_EQ(platform::CreateNew("data", file), 0);
  const std::string text = "0123456789";
  std::uint32_t done = 0;
  ASSERT_EQ(platform::Write(file, text.data(), 10, done), 0);
  std::int64_t position = -1, length = -1;
  EXPECT_EQ(platform::CurrentPosition(file, position), 0);
  EXPECT_EQ(position, 10);

  // Reading "45" after seeking to 4 shows the seek moves the read position as well as the write
  // position.
  ASSERT_EQ(platform::SeekTo(file, 4), 0);
  char two[2] = {};
  ASSERT_EQ(platform::Read(file, two, 2, done), 0);
  EXPECT_EQ(std::string(two, 2), "45");

  // A seek past the end succeeds; position becomes 100 but length stays 10 until something is
  // written.
  ASSERT_EQ(platform::SeekTo(file, 100), 0);
  EXPECT_EQ(platform::CurrentPosition(file, position), 0);
  EXPECT_EQ(position, 100);
  EXPECT_EQ(platform::FileLength(file, length), 0);
  EXPECT_EQ(length, 10) << "a seek alone does not grow the file";
  ASSERT_EQ(platform::Read(file, two, 2, done), 0);
  EXPECT_EQ(done, 0u);
  // Writing one byte at 100 makes the length 101; bytes 10 to 99 lie between the old end and the
  // new byte.
  ASSERT_EQ(platform::Write(file, "!", 1, done), 0);
  EXPECT_EQ(platform::FileLength(file, length), 0);
  EXPECT_EQ(length, 101);

  // A negative position is refused.
  EXPECT_NE(platform::SeekTo(file, -1), 0);
  EXPECT_EQ(platform::Close(file), 0);
}

TEST_F(PosixPlatform, ClosedAndMissingHandlesFail) {
  Handle file = kNoHandle;
  ASSERT_EQ(platform::CreateNew("data", file), 0);
  // A regular file's handle has kind Other; after Close it, like kNoHandle, has kind Unknown.
  EXPECT_EQ(platform::KindOf(file), platform::HandleKind::Other);
  ASSERT_EQ(platform::Close(file), 0);
  // Every call is tried on a handle that is already closed and on kNoHandle; each must fail rather
  // than act.
  for (const Handle gone : {file, kNoHandle}) {
    std::uint32_t done = 0;
    std::int64_t number = 0;
    char byte = 0;
    EXPECT_NE(platform::Close(gone), 0);
    EXPECT_NE(platform::Read(gone, &byte, 1, done), 0);
    EXPECT_NE(platform::Write(gone, &byte, 1, done), 0);
    EXPECT_NE(platform::FileLength(gone, number), 0);
    EXPECT_NE(platform::SeekTo(gone, 0), 0);
    EXPECT_NE(platform::SetFileTimes(gone, 0, 1, 1), 0);
    EXPECT_EQ(platform::KindOf(gone), platform::HandleKind::Unknown);
  }
}

TEST_F(PosixPlatform, ReplaceFileMovesOverAnExistingFile) {
  fs::create_directory("sub");
  test::WriteFileBytes("sub/new", "new");
  test::WriteFileBytes("old", "old contents");
  // The source moves across folders and takes the target's name.
  ASSERT_EQ(platform::ReplaceFile("sub\\new", "old"), 0);
  EXPECT_EQ(test::ReadFileBytes("old"), "new");
  EXPECT_FALSE(fs::exists("sub/new"));
  // A second replace fails, because the source no longer exists.
  EXPECT_NE(platform::ReplaceFile("sub\\new", "old"), 0);
}

TEST_F(PosixPlatform, ReplaceFileHandsOnThePermissionsOfTheFileReplaced) {
  test::WriteFileBytes("new", "new");
  test::WriteFileBytes("program", "old program");
  // owner_all, group_read and group_exec together are mode 0750.
  const auto program = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec;
  fs::permissions("program", program);
  ASSERT_EQ(platform::ReplaceFile("new", "program"), 0);
  EXPECT_EQ(test::ReadFileBytes("program"), "new");
  // The result keeps the replaced file's mode, not the mode the new file was written with.
  EXPECT_EQ(fs::status("program").permissions(), program);
}

// Replacing is refused exactly where opening the file for writing would be (a privileged
// user may write a read-only file, and replace it too).
TEST_F(PosixPlatform, ReplaceFileLeavesAFileThatMayNotBeWritten) {
  test::WriteFileBytes("new", "new");
  test::WriteFileBytes("read_only", "old");
  fs::permissions("read_only", fs::perms::owner_read);
  // Opening for append truncates nothing, so this probe tells whether the process may write the
  // file without changing "old".
  const bool writable = static_cast<bool>(std::ofstream("read_only", std::ios::app));
  EXPECT_EQ(platform::ReplaceFile("new", "read_only") == 0, writable);
  EXPECT_EQ(test::ReadFileBytes("read_only"), writable ? "new" : "old");
  EXPECT_EQ(fs::exists("new"), !writable);
}

TEST_F(PosixPlatform, PathsLongerThanTheLimitFailWhole) {
  // 4095 is fixed here, so the string below is 4096 characters, one past the limit.
  ASSERT_EQ(platform::LongestPath(), 4095u);
  const std::string too_long(platform::LongestPath() + 1, 'n');
  Handle file = kNoHandle;
  EXPECT_NE(platform::CreateNew(too_long.c_str(), file), 0);
  EXPECT_EQ(file, kNoHandle);
  EXPECT_EQ(platform::LookUp(too_long.c_str()), EntryKind::Missing);
  EXPECT_NE(platform::MakeFolder(too_long.c_str()), 0);
  // Nothing was created under any part of the overlong name.
  EXPECT_TRUE(fs::is_empty("."));
}

// A plain TEST: no working folder is needed. The size is compared with /proc/self/exe, the running
// program on Linux.
TEST(PosixNames, OwnExecutableIsTheRunningProgram) {
  Handle file = kNoHandle;
  ASSERT_EQ(platform::OpenOwnExecutable(file), 0);
  std::int64_t length = -1;
  ASSERT_EQ(platform::FileLength(file, length), 0);
  EXPECT_EQ(static_cast<std::uintmax_t>(length), fs::file_size("/proc/self/exe"));
  EXPECT_EQ(platform::Close(file), 0);
}

TEST(PosixNames, NextCharStepsOneByteAndStopsAtTheEnd) {
  // The text holds 'a', a backslash and two bytes above 0x7F, then the terminator.
  const char text[] = "a\\\xC3\xA9";
  const char* at = text;
  // Every step moves exactly one byte, even through the bytes above 0x7F.
  for (int step = 1; step <= 4; ++step) EXPECT_EQ(at = platform::NextChar(at), text + step);
  // At the terminator NextChar returns the same pointer, so a loop driven by it stops.
  EXPECT_EQ(platform::NextChar(at), at);
}

} // namespace
} // namespace vorrin
