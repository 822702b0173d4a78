// What an archive says (its comment, its names, its launch name, a folder it cannot make)
// reaches a Windows console with its control characters escaped, so that it can neither
// retitle the window, nor clear or hide text, nor fake a question; into a file it goes
// byte for byte as the archive holds it. (The POSIX terminal has its own test, with the
// signals.)
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/process/extraction_case.hpp"
#include "tests/support/console_drawing.hpp"
#include "tests/support/files.hpp"

namespace vorrin::test {
namespace {

namespace fs = std::filesystem;

class ArchiveTextAtAConsole : public ExpanderTest {
protected:
  void SetUp() override {
    ExpanderTest::SetUp();
    if (Runner() == RunnerKind::Native) GTEST_SKIP() << "a Windows console";
    SfxPlan plan;
    plan.comment = "Hi\x1b]0;pwned\x07 there\r\n\tline 2";
    plan.body = ArchiveBody().Member("ok.txt", kTimes, "ok").Member("b\x1b[2J\\f.txt", kTimes, "x").bytes();
    WriteSfx(plan);
  }
};

TEST_F(ArchiveTextAtAConsole, IsShownEscaped) {
  const fs::path wrapper = Dir() / "run.sh";
  WriteFileBytes(wrapper, "#!/bin/sh\nexec " + ExpanderCommand() + "\n");
  fs::permissions(wrapper, fs::perms::owner_all);
  const fs::path typed = Dir() / "typed", shown = Dir() / "shown";
  WriteFileBytes(typed, "\r\n");
  const std::string printed = RunShell("python3 " + ShellQuote(fs::path(VORRIN_SOURCE_DIR) / "tests/support/pty_run.py") +
                                           " " + ShellQuote(wrapper) + " . " + ShellQuote(typed) + " " +
                                           ShellQuote(shown) + " 120",
                                       Dir())
                                  .out;
  EXPECT_EQ(printed, "2\n");
  std::string folder_line = CannotMakeFolder("b\\x1B[2J");
  folder_line.erase(folder_line.find('\a'), 1);
  EXPECT_EQ(WithoutConsoleDrawing(ReadFileBytes(shown)),
            kBanner + "Hi\\x1B]0;pwned\\x07 there\r\n        line 2\r\n" + ExpandingLine("ok.txt") +
                ExpandingStart("b\\x1B[2J\\f.txt") + folder_line);
}

TEST_F(ArchiveTextAtAConsole, GoesIntoAFileAsItIs) {
  const RunResult run = Run("\r\n");
  ExpectRun(run, kBanner + "Hi\x1b]0;pwned\x07 there\r\n\tline 2\r\n" + ExpandingLine("ok.txt") +
                     ExpandingStart("b\x1b[2J\\f.txt") + CannotMakeFolder("b\x1b[2J"),
            2);
}

} // namespace
} // namespace vorrin::test
