// A signal that ends the tool while it writes leaves nothing behind: the temporary the
// output is written to goes with it, and the signal still ends the tool.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/files.hpp"
#include "tests/support/sample_data.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/tool/tool_run.hpp"

namespace vorrin::test {
namespace {

struct Ending {
  const char* signal; // as kill names it
  int number;
};
void PrintTo(const Ending& c, std::ostream* out) { *out << c.signal; }

std::set<std::string> NamesIn(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

// Runs the tool with `arguments` in `folder`, sends it `ending` once the shell test `ready`
// holds (or after about 30 s), and returns what the shell saw: the tool's exit status.
RunResult KillWhen(const std::filesystem::path& folder, const std::string& arguments, const std::string& ready,
                   const Ending& ending) {
  const std::string script = ToolCommand() + " " + arguments + " & pid=$!\n"
                             "i=0\n"
                             "while ! " + ready + " && [ $i -lt 3000 ]; do\n"
                             "  sleep 0.01; i=$((i+1))\n"
                             "done\n"
                             "kill -" + std::string(ending.signal) + " $pid\n"
                             "wait $pid\n"
                             "echo $?\n";
  return RunShell("sh -c " + ShellQuote(script), folder);
}

class InterruptTest : public ::testing::TestWithParam<Ending> {};

TEST_P(InterruptTest, CreateLeavesNoTemporary) {
  const Ending& c = GetParam();
  TempDir work;
  // Large enough that the smallest level is still busy when its temporary appears.
  WriteFileBytes(work.path() / "big.txt", SampleData(DataKind::Text, 24u << 20, 7));
  const RunResult outcome =
      KillWhen(work.path(), "create out.exe big.txt --stub native -9 -q", "ls .~vorrin*.tmp >/dev/null 2>&1", c);
  EXPECT_EQ(outcome.out, std::to_string(128 + c.number) + "\n") << outcome.err;
  EXPECT_EQ(NamesIn(work.path()), std::set<std::string>{"big.txt"});
}

// Extracting many small files, the tool spends much of its time making and moving them
// into place, where a signal is put off until the file is kept or moved: every file left
// is a whole member under its own name, and the signal still ends the tool.
TEST_P(InterruptTest, ExtractLeavesOnlyWholeFiles) {
  const Ending& c = GetParam();
  TempDir work;
  constexpr int kFiles = 4000;
  const std::vector<std::uint8_t> sample = SampleData(DataKind::Text, 700, 3);
  const std::string contents(sample.begin(), sample.end());
  std::filesystem::create_directory(work.path() / "in");
  for (int i = 0; i < kFiles; ++i) WriteFileBytes(work.path() / "in" / ("f" + std::to_string(i)), contents);
  ASSERT_EQ(RunShell(ToolCommand() + " create many.exe in --stub native -q", work.path()).exit_code, 0);
  std::filesystem::remove_all(work.path() / "in");
  const RunResult outcome = KillWhen(work.path(), "extract many.exe -C out -q", "[ -e out/in/f100 ]", c);
  EXPECT_EQ(outcome.out, std::to_string(128 + c.number) + "\n") << outcome.err;
  const auto names = NamesIn(work.path() / "out" / "in");
  EXPECT_LT(names.size(), static_cast<std::size_t>(kFiles)) << "the signal came after the last file";
  for (const std::string& name : names) {
    ASSERT_EQ(name.rfind('f', 0), 0u) << name;
    ASSERT_EQ(ReadFileBytes(work.path() / "out" / "in" / name), contents) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptTest,
                         ::testing::Values(Ending{"TERM", 15}, Ending{"HUP", 1}),
                         [](const auto& param_info) { return std::string(param_info.param.signal); });

// A signal at a chosen point of a run, sent by the program itself through the signal shim
// (tests/signal_shim/signal_shim.cpp): right after a file is made, or at the first write
// into it, after another run has put its own finished file under the same name.
struct ChosenPoint {
  const char* label;
  const char* command; // in a folder that holds in/a, in/b and their archive arc.exe
  const char* file;    // the end of the path of the file chosen
  const char* at;      // "create" or "write"
  bool replaced;       // another run's file, "theirs", is put at the file's name first
  std::set<std::string> left_in_out; // under out/in afterwards
};
void PrintTo(const ChosenPoint& c, std::ostream* out) { *out << c.label; }

RunResult RunWithSignalAt(const std::filesystem::path& folder, const std::string& arguments, const std::string& file,
                          const std::string& at, int signal_number, const std::string& replacement) {
  return RunShell("LD_PRELOAD=" + ShellQuote(VORRIN_SIGNAL_SHIM) + " ASAN_OPTIONS=verify_asan_link_order=0" +
                      " VORRIN_SHIM_FILE=" + ShellQuote(file) + " VORRIN_SHIM_AT=" + at +
                      " VORRIN_SHIM_SIGNAL=" + std::to_string(signal_number) +
                      " VORRIN_SHIM_REPLACE=" + ShellQuote(replacement) + " " + ShellQuote(ToolPath()) + " " +
                      arguments + "; echo $?",
                  folder);
}

class ChosenPointTest : public ::testing::TestWithParam<ChosenPoint> {};

TEST_P(ChosenPointTest, LeavesOnlyWholeFilesAndNeverAnotherRunsFile) {
  const ChosenPoint& c = GetParam();
  TempDir work;
  std::filesystem::create_directory(work.path() / "in");
  WriteFileBytes(work.path() / "in" / "a", "the first member");
  WriteFileBytes(work.path() / "in" / "b", "the second member");
  ASSERT_EQ(RunTool("create arc.exe in --stub native -q", work.path()).exit_code, 0);
  std::filesystem::create_directories(work.path() / "out" / "in");
  WriteFileBytes(work.path() / "theirs", "another run's whole file");
  const RunResult outcome = RunWithSignalAt(work.path(), c.command, c.file, c.at, SIGINT,
                                            c.replaced ? (work.path() / "theirs").string() : "");
  EXPECT_EQ(outcome.out, "130\n") << outcome.err;
  std::set<std::string> expected = {"arc.exe", "in", "out"};
  if (!c.replaced) expected.insert("theirs");
  EXPECT_EQ(NamesIn(work.path()), expected);
  EXPECT_EQ(NamesIn(work.path() / "out" / "in"), c.left_in_out);
  if (c.replaced) {
    EXPECT_EQ(ReadFileBytes(work.path() / "out" / "in" / "a"), "another run's whole file");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Points, ChosenPointTest,
    ::testing::Values(
        ChosenPoint{"CreateTemporaryMade", "create new.exe in --stub native -q", "/.~vorrin0.tmp", "create", false, {}},
        ChosenPoint{"ExtractFirstFileMade", "extract arc.exe -C out -q", "/out/in/a", "create", false, {}},
        ChosenPoint{"ExtractSecondFileMade", "extract arc.exe -C out -q", "/out/in/b", "create", false, {"a"}},
        ChosenPoint{"AnotherRunsFileStays", "extract arc.exe -C out -q", "/out/in/a", "write", true, {"a"}}),
    [](const auto& param_info) { return std::string(param_info.param.label); });

// The archive loses its end while extract reads it (cut at the moment the first file is
// made, by the shim): told as an archive cut short, not as a damaged block.
TEST(ChosenPoint, ArchiveCutShortWhileReadIsToldSo) {
  TempDir work;
  std::filesystem::create_directory(work.path() / "in");
  WriteFileBytes(work.path() / "in" / "a", "the first member");
  WriteFileBytes(work.path() / "in" / "big", SampleData(DataKind::Random, 8u << 20, 5));
  ASSERT_EQ(RunTool("create arc.exe in --stub native -q -0", work.path()).exit_code, 0);
  const std::string cut = (work.path() / "arc.exe").string() + ":" +
                          std::to_string(std::filesystem::file_size(work.path() / "arc.exe") / 2);
  const RunResult outcome = RunShell("LD_PRELOAD=" + ShellQuote(VORRIN_SIGNAL_SHIM) +
                                         " ASAN_OPTIONS=verify_asan_link_order=0 VORRIN_SHIM_FILE=/out/in/a"
                                         " VORRIN_SHIM_AT=create VORRIN_SHIM_SIGNAL=0 VORRIN_SHIM_CUT=" +
                                         ShellQuote(cut) + " " + ShellQuote(ToolPath()) + " extract arc.exe -C out -q",
                                     work.path());
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_EQ(outcome.err, "vorrin: arc.exe: archive ends inside member in\\big (the file was cut short while it was "
                         "read)\n");
  EXPECT_EQ(NamesIn(work.path() / "out" / "in"), std::set<std::string>{"a"});
}

// Standard output a pipe that is closed already (`create -v | head` once head is done): the
// write ends the tool as the closed pipe's signal does, and the temporary goes with it.
TEST(ClosedPipe, CreateLeavesNoTemporary) {
  TempDir work;
  std::filesystem::create_directory(work.path() / "in");
  for (int i = 0; i < 50; ++i) WriteFileBytes(work.path() / "in" / ("f" + std::to_string(i)), "contents");
  const std::string script = "import os, subprocess, sys\n"
                             "r, w = os.pipe()\n"
                             "os.close(r)\n"
                             "print(subprocess.run(sys.argv[1:], stdout=w).returncode)\n";
  const RunResult outcome = RunShell("python3 -c " + ShellQuote(script) + " " + ShellQuote(ToolPath()) +
                                         " create out.exe in --stub native -v -j 1",
                                     work.path());
  EXPECT_EQ(outcome.out, "-" + std::to_string(SIGPIPE) + "\n") << outcome.err;
  EXPECT_EQ(NamesIn(work.path()), std::set<std::string>{"in"});
}

} // namespace
} // namespace vorrin::test
