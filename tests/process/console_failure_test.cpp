// A console that cannot be written or read is not checked where it fails: the failure waits
// for the next check of a file operation, which stops the run with its own message.
#include <gtest/gtest.h>

#include <string>

#include "tests/process/extraction_case.hpp"
#include "tests/support/files.hpp"
#include "tests/support/process_runner.hpp"
#include "tests/support/temp_dir.hpp"

namespace vorrin::test {
namespace {

class ConsoleFailure : public ExpanderTest {
protected:
  // A file the program's standard output is opened on for reading only, or its standard
  // input for writing only: every write, or read, of that stream fails.
  std::string Unwritable() {
    WriteFileBytes(streams_.path() / "output", std::string_view());
    return "1<" + ShellQuote(streams_.path() / "output");
  }
  std::string Unreadable() { return "0>>" + ShellQuote(streams_.path() / "input"); }

  TempDir streams_{"vorrin-streams"};
};

// The comment fills the output buffer, whose write fails; the launch name is read next,
// and that read's check stops the run: no member is reached. A short comment would have
// let the run end normally, its failure never checked.
TEST_F(ConsoleFailure, FailedWriteStopsTheRunAtTheNextFileCheck) {
  SfxPlan plan;
  plan.comment = std::string(300, 'c');
  plan.body = ArchiveBody().FolderEntry("d\\.").bytes();
  WriteSfx(plan);
  const RunResult run = RunRedirected(Unwritable(), "\r\n");
  EXPECT_EQ(run.exit_code, 2) << run.err;
  EXPECT_EQ(run.unread_input, "") << "Enter was not awaited";
  EXPECT_TRUE(Leftovers().empty());
}

// The overwrite question's read fails, which counts as the end of input: the member is
// skipped. The next file check takes up the failure: the archive's close after the last
// member, or the creation of the next member's file.
TEST_F(ConsoleFailure, FailedReadIsTakenUpByTheArchiveClose) {
  WriteTree(Dir(), {{"f.txt", Old("old")}});
  SfxPlan plan;
  plan.body = ArchiveBody().Member("f.txt", kTimes, "new").bytes();
  WriteSfx(plan);
  const RunResult run = RunRedirected(Unreadable(), kEndOfInput);
  ExpectRun(run, kBanner + OverwritePrompt("f.txt") + SkippingLine("f.txt") + kFileReadError + kPressEnter, 2);
  EXPECT_EQ(ReadTree(Dir()), (FileTree{{"f.txt", Old("old")}}));
}

TEST_F(ConsoleFailure, FailedReadIsTakenUpByTheNextFileCreation) {
  WriteTree(Dir(), {{"f.txt", Old("old")}});
  SfxPlan plan;
  plan.body = ArchiveBody().Member("f.txt", kTimes, "new").Member("g.txt", kTimes, "g").bytes();
  WriteSfx(plan);
  const RunResult run = RunRedirected(Unreadable(), kEndOfInput);
  ExpectRun(run,
            kBanner + OverwritePrompt("f.txt") + SkippingLine("f.txt") + ExpandingStart("g.txt") + kFileWriteError +
                kPressEnter,
            2);
  EXPECT_EQ(ReadTree(Dir()), (FileTree{{"f.txt", Old("old")}}));
}

} // namespace
} // namespace vorrin::test
