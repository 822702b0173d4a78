// What happens around a run rather than inside it: another run writing into the same
// folder, a temporary name that is already taken, a file-size limit, a request to end the
// process in the middle of a member, and a real terminal at the prompts.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/process/extraction_case.hpp"
#include "tests/support/files.hpp"
#include "tests/support/process_runner.hpp"
#include "tests/support/sample_data.hpp"

namespace vorrin::test {
namespace {

namespace fs = std::filesystem;

std::string Text(std::size_t size, std::uint32_t seed) {
  const std::vector<std::uint8_t> text = SampleText(size, seed);
  return std::string(text.begin(), text.end());
}

bool HasTemporary(const fs::path& dir) {
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    if (entry.path().filename().string().rfind("~vx", 0) == 0) return true;
  return false;
}

class AroundTheRun : public ExtractionTest {
protected:
  void SetUp() override {
    ExtractionTest::SetUp();
    programs_ = std::make_unique<TempDir>("vorrin-programs");
  }

  // A self-extracting file outside the test's folder.
  fs::path WriteProgram(const std::string& name, const ArchiveBody& body) {
    SfxPlan plan;
    plan.body = body.bytes();
    const SfxFile file = BuildSfx(Core(), plan);
    const fs::path path = programs_->path() / name;
    WriteFileBytes(path, file.bytes);
    fs::permissions(path, fs::perms::owner_all);
    return path;
  }

  // Runs a /bin/sh script in the test's folder; returns what it printed, errors last.
  std::string Shell(const std::string& script) {
    const RunResult run = RunShell(script, Dir());
    return run.out + run.err;
  }

  std::unique_ptr<TempDir> programs_;
};

// A file standing at the first temporary name is someone else's: it stays untouched.
TEST_F(AroundTheRun, TakenTemporaryNameIsPassedOver) {
  const std::string contents = Text(50000, 3);
  Expect({.body = ArchiveBody().Member("f.txt", kTimes, contents),
          .out = ExpandingLine("f.txt"),
          .after = {{"~vx0000.tmp", Old("not ours")}, {"f.txt", Written(contents)}},
          .before = {{"~vx0000.tmp", Old("not ours")}}});
}

// Two runs expanding different archives into one folder at once: each writes only its own
// temporary, so the file left is whole, one archive's or the other's.
TEST_F(AroundTheRun, TwoRunsInOneFolderLeaveOneWholeFile) {
  if (Runner() != RunnerKind::Native) GTEST_SKIP() << "POSIX processes, signals and terminals";
  const std::string a = Text(6 << 20, 11);
  const std::string b = Text(6 << 20, 12);
  const fs::path program_a = WriteProgram("a.exe", ArchiveBody().Member("big.txt", kTimes, a));
  const fs::path program_b = WriteProgram("b.exe", ArchiveBody().Member("big.txt", kTimes, b));
  const auto run = [&](const fs::path& program, const char* tag) {
    return "( printf 'y\\n' | " + ShellQuote(program) + " >/dev/null 2>&1; echo " + tag + "$? )";
  };
  for (int round = 0; round < 6; ++round) {
    const std::string printed = Shell(run(program_a, "a") + " & " + run(program_b, "b") + " & wait");
    EXPECT_NE(printed.find("a0"), std::string::npos) << "round " << round << ": " << printed;
    EXPECT_NE(printed.find("b0"), std::string::npos) << "round " << round << ": " << printed;
    const std::string left = ReadFileBytes(Dir() / "big.txt");
    EXPECT_TRUE(left == a || left == b) << "round " << round << ": a mix of both";
    EXPECT_FALSE(HasTemporary(Dir())) << "round " << round;
  }
}

// Past the file-size limit a write fails like any other: the temporary goes, the file it
// was to replace stays as it was.
TEST_F(AroundTheRun, FileSizeLimitIsAWriteError) {
  if (Runner() != RunnerKind::Native) GTEST_SKIP() << "POSIX processes, signals and terminals";
  WriteTree(Dir(), {{"f.txt", Old("old")}});
  const fs::path program = WriteProgram("sfx", ArchiveBody().Member("f.txt", kTimes, Text(1 << 20, 4)));
  const std::string printed = Shell("ulimit -f 200; printf 'y\\n' | " + ShellQuote(program) + "; echo \"[$?]\"");
  EXPECT_EQ(printed, kBanner + OverwritePrompt("f.txt") + ExpandingStart("f.txt") + kFileWriteError +
                         kPressEnter + "[2]\n");
  EXPECT_EQ(ReadTree(Dir()), FileTree({{"f.txt", Old("old")}}));
}

// A termination request in the middle of a member: the temporary goes with the process,
// and the file it was to replace stays as it was. The expander is held stopped while the
// shell looks for its temporary, so it cannot finish the member unseen between two looks;
// on a busy machine it still may, and then the run is made again.
TEST_F(AroundTheRun, TerminationMidMemberLeavesNoTemporary) {
  if (Runner() != RunnerKind::Native) GTEST_SKIP() << "POSIX processes, signals and terminals";
  const fs::path program =
      WriteProgram("sfx", ArchiveBody().Member("f.txt", kTimes, std::string(std::size_t{128} << 20, 'z')));
  std::string printed;
  for (int attempt = 0; attempt < 5 && printed.find("[143]") == std::string::npos; ++attempt) {
    WriteTree(Dir(), {{"f.txt", Old("old")}});
    printed = Shell("printf 'y\\n' | " + ShellQuote(program) + " >/dev/null & pid=$!; "
                    "for i in $(seq 4000); do kill -STOP $pid 2>/dev/null || break; "
                    "ls ~vx*.tmp >/dev/null 2>&1 && { kill -TERM $pid; kill -CONT $pid; break; }; "
                    "kill -CONT $pid; sleep 0.002; done; "
                    "wait $pid; echo \"[$?]\"");
  }
  EXPECT_NE(printed.find("[143]"), std::string::npos) << printed; // SIGTERM's own end
  EXPECT_EQ(ReadTree(Dir()), FileTree({{"f.txt", Old("old")}}));
}

// A signal at a chosen point, sent by the expander itself through the signal shim
// (tests/signal_shim/signal_shim.cpp): right after a file is made, or at the first write
// into it, after another run has put its own finished file under the same name. Every file
// left is whole, the one that was there before or another run's, and no temporary is.
struct ChosenPoint {
  const char* label;
  const char* file; // the end of the path of the file chosen
  const char* at;   // "create" or "write"
  bool replaced;    // another run's file is put at the file's name first
  bool old_file;    // an older a.txt stands, to be replaced (the answer is y)
  std::vector<std::pair<std::string, std::string>> left; // names and contents afterwards
};

TEST_F(AroundTheRun, SignalAtAChosenPointLeavesOnlyWholeFiles) {
  if (Runner() != RunnerKind::Native) GTEST_SKIP() << "POSIX processes and signals";
  const std::string a = Text(100000, 21), b = Text(100000, 22), theirs = "another run's whole file";
  const fs::path program =
      WriteProgram("sfx", ArchiveBody().Member("a.txt", kTimes, a).Member("b.txt", kTimes, b));
  const ChosenPoint cases[] = {
      {"MemberMade", "a.txt", "create", false, false, {}},
      {"SecondMemberMade", "b.txt", "create", false, false, {{"a.txt", a}}},
      {"TemporaryMade", "~vx0000.tmp", "create", false, true, {{"a.txt", "old"}}},
      {"AnotherRunsFileStays", "a.txt", "write", true, false, {{"a.txt", theirs}}},
  };
  for (const ChosenPoint& c : cases) {
    for (const auto& entry : fs::directory_iterator(Dir())) fs::remove_all(entry.path());
    if (c.old_file) WriteFileBytes(Dir() / "a.txt", "old");
    const fs::path replacement = programs_->path() / "theirs";
    WriteFileBytes(replacement, theirs);
    const std::string printed =
        Shell("printf 'y\\n' | LD_PRELOAD=" + ShellQuote(VORRIN_SIGNAL_SHIM) +
              " ASAN_OPTIONS=verify_asan_link_order=0 VORRIN_SHIM_FILE=" + ShellQuote(c.file) +
              " VORRIN_SHIM_AT=" + c.at + " VORRIN_SHIM_SIGNAL=2 VORRIN_SHIM_REPLACE=" +
              (c.replaced ? ShellQuote(replacement) : "''") + " " + ShellQuote(program) +
              " >/dev/null 2>&1; echo \"[$?]\"");
    EXPECT_EQ(printed, "[130]\n") << c.label;
    std::vector<std::pair<std::string, std::string>> left;
    for (const auto& entry : fs::directory_iterator(Dir()))
      left.emplace_back(entry.path().filename().string(), ReadFileBytes(entry.path()));
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, c.left) << c.label;
  }
}

// A file made in a folder below the current one is made and removed in that folder, held
// open: a signal right after the making leaves the folder, and nothing in it.
TEST_F(AroundTheRun, SignalAfterAFileIsMadeInAFolderLeavesTheFolderEmpty) {
  if (Runner() != RunnerKind::Native) GTEST_SKIP() << "POSIX processes and signals";
  const fs::path program = WriteProgram("sfx", ArchiveBody().Member("d\\e\\c.txt", kTimes, Text(100000, 23)));
  const std::string printed = Shell("printf 'y\\n' | LD_PRELOAD=" + ShellQuote(VORRIN_SIGNAL_SHIM) +
                                    " ASAN_OPTIONS=verify_asan_link_order=0 VORRIN_SHIM_FILE=c.txt"
                                    " VORRIN_SHIM_AT=create VORRIN_SHIM_SIGNAL=2 " +
                                    ShellQuote(program) + " >/dev/null 2>&1; echo \"[$?]\"");
  EXPECT_EQ(printed, "[130]\n");
  EXPECT_EQ(ReadTree(Dir()), FileTree({{"d", Folder()}, {"d/e", Folder()}}));
}

// At a terminal, Enter sends LF: the password, the overwrite question and the wait after a
// broken block each take an LF-ended line. What the archive says (its comment, its names)
// reaches the terminal with control characters escaped; the file keeps its name.
TEST_F(AroundTheRun, TerminalPromptsTakeLfLinesAndArchiveTextIsEscaped) {
  if (Runner() != RunnerKind::Native) GTEST_SKIP() << "POSIX processes, signals and terminals";
  WriteTree(Dir(), {{"f.txt", Old("old")}});
  const std::string evil = "e\x1b[2Jvil.txt";
  SfxPlan plan;
  plan.comment = "Hi\x1b]0;pwned\x07 there\r\nline 2";
  plan.password = "secret";
  plan.body = ArchiveBody()
                  .Member("f.txt", kTimes, "new")
                  .Member(evil, kTimes, "x")
                  .Member("big.bin", kTimes, Text(20000, 5))
                  .bytes();
  plan.faults = SfxFaults::Flip({1, 100, 3});
  WriteSfx(plan);
  const fs::path typed = programs_->path() / "typed";
  const fs::path shown = programs_->path() / "shown";
  WriteFileBytes(typed, std::string("secret\ny\n\n"));
  const std::string printed = Shell("python3 " + ShellQuote(fs::path(VORRIN_SOURCE_DIR) / "tests/support/pty_run.py") +
                                    " " + ShellQuote(SfxPath()) + " . " + ShellQuote(typed) + " " +
                                    ShellQuote(shown) + " 60");
  EXPECT_EQ(printed, "2\n");
  EXPECT_EQ(ReadFileBytes(shown),
            kBanner + "Hi\\x1B]0;pwned\\x07 there\r\nline 2\r\n" + kPasswordPrompt + OverwritePrompt("f.txt") +
                ExpandingLine("f.txt") + ExpandingLine("e\\x1B[2Jvil.txt") + ExpandingStart("big.bin") +
                kBrokenFile + kPressEnter);
  EXPECT_EQ(ReadTree(Dir()), FileTree({{"f.txt", Written("new")}, {evil, Written("x")}}));
}

} // namespace
} // namespace vorrin::test
