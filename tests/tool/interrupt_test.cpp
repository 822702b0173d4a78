// A signal that ends the tool while it writes leaves nothing behind: the temporary the
// output is written to goes with it, and the signal still ends the tool.
#include <gtest/gtest.h>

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

} // namespace
} // namespace vorrin::test
