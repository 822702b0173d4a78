// ShellOpen on POSIX: a program is started and not waited for, a document goes to the
// opener found on PATH, and every start that cannot happen answers 32 or less.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/platform.hpp"
#include "tests/support/files.hpp"
#include "tests/support/temp_dir.hpp"

namespace vorrin {
namespace {

namespace fs = std::filesystem;

void MakeExecutable(const fs::path& path, const std::string& text) {
  test::WriteFileBytes(path, text);
  fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
}

// PATH holds only a folder of our own for the life of the object.
class OwnSearchPath {
public:
  explicit OwnSearchPath(const fs::path& folder) {
    const char* previous = std::getenv("PATH");
    had_previous_ = previous != nullptr;
    if (had_previous_) previous_ = previous;
    fs::create_directories(folder);
    setenv("PATH", folder.c_str(), 1);
  }
  ~OwnSearchPath() {
    if (had_previous_) setenv("PATH", previous_.c_str(), 1);
    else unsetenv("PATH");
  }

private:
  bool had_previous_ = false;
  std::string previous_;
};

// The launch of `name`, a path from the current folder, that this run wrote.
std::int32_t ShellOpen(const char* name, platform::LaunchOrigin origin = platform::LaunchOrigin::Written) {
  return platform::ShellOpen(platform::InCurrentFolder(name), origin);
}

class PosixLaunch : public ::testing::Test {
protected:
  test::WorkingDir dir_{"vorrin-launch"};
};

TEST_F(PosixLaunch, MissingFilesAreNotFound) {
  fs::create_directory("sub");
  for (const char* name : {"missing.sh", "sub\\missing.sh", "nowhere\\x.sh", ""})
    EXPECT_EQ(ShellOpen(name), 2) << '"' << name << '"';
}

// The program waits for a go-ahead that comes only after ShellOpen has returned: a launch
// that waited for it would find the marker saying so.
TEST_F(PosixLaunch, ProgramIsStartedFromTheCurrentFolderAndNotWaitedFor) {
  MakeExecutable("probe.sh", "#!/bin/sh\n"
                             "i=0\n"
                             "while [ ! -e go ] && [ $i -lt 250 ]; do sleep 0.02; i=$((i+1)); done\n"
                             "if [ -e go ]; then echo started > marker; else echo waited-for > marker; fi\n");
  ASSERT_GT(ShellOpen("probe.sh"), 32);
  test::WriteFileBytes("go", "");
  EXPECT_EQ(test::AwaitFileLine("marker"), "started\n");
}

TEST_F(PosixLaunch, ProgramInAFolderIsNamedWithBackslashes) {
  fs::create_directory("sub");
  MakeExecutable("sub/probe.sh", "#!/bin/sh\necho \"$0\" > marker\n");
  ASSERT_EQ(ShellOpen("sub\\probe.sh"), 33);
  EXPECT_EQ(test::AwaitFileLine("marker"), "./sub/probe.sh\n");
}

// What comes out of an archive has no run bit: a program or a script is given its owner's
// and started here; a shell script without a "#!" line runs under /bin/sh. Only documents
// go to the opener, which a server lacks.
TEST_F(PosixLaunch, ProgramOrScriptWithoutARunBitIsStarted) {
  const OwnSearchPath search_path(dir_.path() / "empty");
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"with_interpreter", "#!/bin/sh\necho \"$0\" > marker\n"},
      {"plain.sh", "echo \"$0\" > marker\n"},
      {"sub\\plain.sh", "echo \"$0\" > marker\n"},
  };
  fs::create_directory("sub");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = c.name;
    for (char& ch : path) ch = ch == '\\' ? '/' : ch;
    fs::remove("marker");
    test::WriteFileBytes(path, c.text);
    ASSERT_EQ(ShellOpen(c.name), 33);
    // Every start names the file from the current folder.
    EXPECT_EQ(test::AwaitFileLine("marker"), "./" + path + "\n");
    EXPECT_NE(fs::status(path).permissions() & fs::perms::owner_exec, fs::perms::none);
  }
}

TEST_F(PosixLaunch, ProgramThatCannotBeExecutedIsAFailure) {
  MakeExecutable("garbage", std::string("\x7F" "ELF not really", 15));
  MakeExecutable("no_interpreter.sh", "#!/nonexistent/shell\n");
  for (const char* name : {"garbage", "no_interpreter.sh"})
    EXPECT_LE(ShellOpen(name), 32) << name;
}

TEST_F(PosixLaunch, DocumentGoesToTheOpener) {
  const OwnSearchPath search_path(dir_.path() / "bin");
  MakeExecutable("bin/xdg-open", "#!/bin/sh\necho \"$1\" > marker\n");
  test::WriteFileBytes("read me.txt", "a document");
  ASSERT_EQ(ShellOpen("read me.txt"), 33);
  EXPECT_EQ(test::AwaitFileLine("marker"), "./read me.txt\n");
}

TEST_F(PosixLaunch, DocumentWithoutAnOpenerHasNoAssociation) {
  const OwnSearchPath search_path(dir_.path() / "empty");
  test::WriteFileBytes("doc.txt", "a document");
  fs::create_directory("folder");
  EXPECT_EQ(ShellOpen("doc.txt"), 31);
  EXPECT_EQ(ShellOpen("folder"), 31);
}

} // namespace
} // namespace vorrin
