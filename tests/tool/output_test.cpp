// What the commands print, as a user reads it: summaries in singular and plural, the size
// of the archive apart from the program in front, folders as list shows them, the system a
// file is for, and a progress bar that never mixes with the lines printed under it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/files.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/tool/archive_builder.hpp"
#include "tests/tool/tool_run.hpp"

namespace fs = std::filesystem;

namespace vorrin::test {
namespace {

// The summary lines of create, test and extract, for one file and no folder, and for two
// files in two folders.
struct Summary {
  const char* label;
  std::vector<std::string> files; // under tree/
  const char* tested;
  const char* extracted;
};
void PrintTo(const Summary& c, std::ostream* out) { *out << c.label; }

class SummaryTest : public ::testing::TestWithParam<Summary> {};

TEST_P(SummaryTest, CountsReadRight) {
  TempDir work;
  for (const std::string& name : GetParam().files) {
    fs::create_directories((work.path() / "tree" / name).parent_path());
    WriteFileBytes(work.path() / "tree" / name, "hello");
  }
  const std::string inputs = GetParam().files.size() == 1 ? "tree/" + GetParam().files[0] : "tree";
  const RunResult made = RunTool("create out.exe " + inputs + " --stub native", work.path());
  ASSERT_EQ(made.exit_code, 0) << made.err;
  // The archive apart from the program: its size, and that to the contents.
  const auto total = fs::file_size(work.path() / "out.exe");
  const auto program = fs::file_size(ExpanderPath());
  const auto archive = total - program;
  const std::size_t plain = 5 * GetParam().files.size();
  const std::string counts = GetParam().files.size() == 1 ? "1 file, 0 folders, 5 bytes" : "2 files, 2 folders, 10 bytes";
  EXPECT_EQ(made.out, "out.exe: " + counts + " packed into " + std::to_string(archive) + " bytes (" +
                          std::to_string(archive * 100 / plain) + "%); with the " + std::to_string(program) +
                          "-byte expander, " + std::to_string(total) + " bytes\n");
  EXPECT_EQ(RunTool("test out.exe", work.path()).out, GetParam().tested);
  EXPECT_EQ(RunTool("extract out.exe -C out", work.path()).out, GetParam().extracted);
  const RunResult again = RunTool("extract out.exe -C out --skip-existing", work.path());
  EXPECT_NE(again.out.find(GetParam().files.size() == 1 ? "(1 existing file kept)" : "(2 existing files kept)"),
            std::string::npos)
      << again.out;
}

INSTANTIATE_TEST_SUITE_P(
    Counts, SummaryTest,
    ::testing::Values(Summary{"One", {"a.txt"}, "out.exe: OK (1 file, 0 folders, 5 bytes)\n",
                              "out.exe: 1 file, 0 folders extracted to out\n"},
                      Summary{"Two", {"a.txt", "sub/b.txt"}, "out.exe: OK (2 files, 2 folders, 10 bytes)\n",
                              "out.exe: 2 files, 2 folders extracted to out\n"}),
    [](const auto& param_info) { return std::string(param_info.param.label); });

// test -v names a folder as list does.
TEST(Output, TestShowsFoldersAsListDoes) {
  TempDir work;
  HandArchive a;
  a.members = {{"MyApp\\.", "", {}}, {"MyApp\\a.txt", "x", {}}};
  WriteFileBytes(work.path() / "in.exe", BuildArchive(a));
  const RunResult tested = RunTool("test in.exe -v", work.path());
  EXPECT_EQ(tested.out, "  ok  MyApp\\\n  ok  MyApp\\a.txt\nin.exe: OK (1 file, 1 folder, 1 byte)\n");
}

// list says which system the file runs on, by the program in front. Behind a program of no
// known kind, the archive is read only where the user says it starts.
struct ProgramCase {
  const char* label;
  std::string start; // of the stand-in program
  const char* shown;
  const char* word; // in --json
  const char* options = ""; // to find the archive
};
void PrintTo(const ProgramCase& c, std::ostream* out) { *out << c.label; }

// A program's start with a PE header for `machine` right after the DOS header.
std::string PortableExecutableStart(const std::string& machine) {
  std::string start = "MZ";
  start.resize(0x3C, '\0');
  start += std::string("\x40\0\0\0", 4) + std::string("PE\0\0", 4) + machine;
  return start;
}

class ProgramKindTest : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(ProgramKindTest, ListNamesTheSystem) {
  TempDir work;
  HandArchive a;
  a.program_start = GetParam().start;
  a.launch_name = "setup.bat";
  a.members = {{"setup.bat", "x", {}}};
  WriteFileBytes(work.path() / "in.exe", BuildArchive(a));
  const std::string list = std::string("list in.exe") + GetParam().options;
  const RunResult listed = RunTool(list, work.path());
  ASSERT_EQ(listed.exit_code, 0) << listed.err;
  const std::string preamble = "Archive:  in.exe (at byte 777 of " +
                               std::to_string(fs::file_size(work.path() / "in.exe")) + ")\nExpander: " +
                               GetParam().shown + "\nLaunch:   setup.bat\nPassword: no\n";
  EXPECT_EQ(listed.out.substr(0, preamble.size()), preamble);
  EXPECT_NE(RunTool(list + " --json", work.path()).out.find(std::string("\"expander\": \"") + GetParam().word + "\""),
            std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, ProgramKindTest,
    ::testing::Values(ProgramCase{"Windows32", PortableExecutableStart(std::string("\x4C\x01", 2)), "Windows 32-bit", "win32"},
                      ProgramCase{"Windows64", PortableExecutableStart(std::string("\x64\x86", 2)), "Windows 64-bit", "win64"},
                      ProgramCase{"Linux", kLinuxProgramStart, "Linux", "linux"},
                      ProgramCase{"Unknown", kUnknownProgramStart, "unknown", "unknown", " --offset 777"}),
    [](const auto& param_info) { return std::string(param_info.param.label); });

// What a terminal shows of `bytes` once they are written: a carriage return goes back to
// the line's start, ESC [ K clears the rest of the line, a line feed starts a new line.
// Also every drawing of the bar (the text between a carriage return and ESC [ K).
struct Screen {
  std::vector<std::string> lines{""};
  std::vector<std::string> bars;
};
Screen Show(const std::string& bytes) {
  Screen screen;
  std::size_t column = 0;
  std::string drawn;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::string& line = screen.lines.back();
    if (bytes.compare(i, 3, "\x1b[K") == 0) {
      line.resize(std::min(line.size(), column));
      if (!drawn.empty()) screen.bars.push_back(drawn);
      drawn.clear();
      i += 2;
    } else if (bytes[i] == '\r') {
      column = 0;
      drawn.clear();
    } else if (bytes[i] == '\n') {
      screen.lines.emplace_back();
      column = 0;
      drawn.clear();
    } else {
      if (column < line.size()) line[column] = bytes[i];
      else line += bytes[i];
      ++column;
      drawn += bytes[i];
    }
  }
  return screen;
}

// At a terminal 80 columns wide, extract -v prints each name on a line of its own: the bar
// is cleared before it, and drawn no wider than the terminal less its last column.
TEST(Output, BarMakesRoomForEachLineAndFitsTheWidth) {
  TempDir work;
  HandArchive a;
  a.members.push_back({"docs\\.", "", {}});
  std::string expected;
  expected += "  out/docs/\n";
  for (int i = 0; i < 40; ++i) {
    const std::string name = "docs\\file" + std::to_string(i) + ".txt";
    a.members.push_back({name, std::string(5000, static_cast<char>('a' + i % 26)), {}});
    expected += "  out/docs/file" + std::to_string(i) + ".txt\n";
  }
  expected += "in.exe: 40 files, 1 folder extracted to out\n";
  WriteFileBytes(work.path() / "in.exe", BuildArchive(a));
  WriteFileBytes(work.path() / "run", "#!/bin/sh\nexec " + ShellQuote(ToolPath()) + " extract in.exe -C out -v\n");
  WriteFileBytes(work.path() / "nothing", "");
  fs::permissions(work.path() / "run", fs::perms::owner_all);
  const RunResult run = RunShell("python3 " + ShellQuote(std::string(VORRIN_SOURCE_DIR) + "/tests/support/pty_run.py") +
                                     " ./run . nothing shown 60 --columns 80",
                                 work.path());
  ASSERT_EQ(run.out, "0\n") << run.err;
  const std::string shown = ReadFileBytes(work.path() / "shown");
  const Screen screen = Show(shown);
  std::string text;
  for (const std::string& line : screen.lines) text += line + "\n";
  EXPECT_EQ(text, expected + "\n") << shown;
  ASSERT_FALSE(screen.bars.empty()) << shown;
  for (const std::string& bar : screen.bars) {
    EXPECT_LT(bar.size(), 80u) << bar;
    EXPECT_EQ(bar.front(), '[') << bar;
  }
}

} // namespace
} // namespace vorrin::test
