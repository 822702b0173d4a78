// What people type by habit from other archivers, and what the tool does with it: the
// short forms, the one-letter commands, - for standard input and output, and the messages
// for a mistake on the command line. Also the help, which fits 80 columns.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/file_tree.hpp"
#include "tests/support/files.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/tool/tool_run.hpp"

namespace fs = std::filesystem;

namespace vorrin::test {
namespace {

// The archive every case starts from, in.exe, of tree/a.txt and tree/sub/b.txt, and
// dup.exe, which holds two files named b.txt in different folders.
void MakeArchives(const fs::path& work) {
  fs::create_directories(work / "tree" / "sub");
  WriteFileBytes(work / "tree" / "a.txt", "first");
  WriteFileBytes(work / "tree" / "sub" / "b.txt", "second");
  ASSERT_EQ(RunTool("create in.exe tree --stub native -q", work).exit_code, 0);
  fs::create_directories(work / "other");
  WriteFileBytes(work / "other" / "b.txt", "third");
  ASSERT_EQ(RunTool("create dup.exe tree other --stub native -q", work).exit_code, 0);
}

struct Habit {
  const char* label;
  const char* arguments;
  int exit_code;
  const char* out;                        // exactly, or nullptr: not looked at
  const char* err;                        // exactly
  std::map<std::string, std::string> files; // what stands afterwards under these names
};
void PrintTo(const Habit& c, std::ostream* out) { *out << c.label; }

class HabitTest : public ::testing::TestWithParam<Habit> {};

TEST_P(HabitTest, DoesWhatItIsTakenFor) {
  const Habit& c = GetParam();
  TempDir work;
  MakeArchives(work.path());
  const RunResult run = RunTool(c.arguments, work.path());
  EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
  if (c.out) {
    EXPECT_EQ(run.out, c.out);
  }
  EXPECT_EQ(run.err, c.err);
  for (const auto& [name, contents] : c.files) {
    if (contents.empty()) {
      EXPECT_FALSE(fs::exists(work.path() / name)) << name;
    } else {
      EXPECT_EQ(ReadFileBytes(work.path() / name), contents) << name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Spellings, HabitTest,
    ::testing::Values(
        Habit{"ExtractDashD", "x in.exe -d out -q", 0, "", "", {{"out/tree/sub/b.txt", "second"}}},
        Habit{"ExtractDashC", "extract in.exe -C out -q", 0, "", "", {{"out/tree/a.txt", "first"}}},
        Habit{"ExtractYesOverExisting", "x in.exe -y -q", 0, "", "", {{"tree/a.txt", "first"}}},
        Habit{"ExtractFlat", "x in.exe --flat -d flat", 0, "in.exe: 2 files, 0 folders extracted to flat\n", "",
              {{"flat/a.txt", "first"}, {"flat/b.txt", "second"}}},
        Habit{"ExtractFlatRefusesOneNameTwice", "x dup.exe --flat -d flat", 2, "",
              "vorrin: dup.exe: member other\\b.txt: --flat would write it over tree\\sub\\b.txt as flat/b.txt\n",
              {{"flat/a.txt", ""}, {"flat/b.txt", ""}}},
        Habit{"ExtractToStdout", "x in.exe -O -q", 0, "firstsecond", "", {}},
        Habit{"ExtractOneToStdoutVerbose", "extract in.exe --to-stdout -v tree/sub/b.txt", 0, "second",
              "  tree\\sub\\b.txt\nin.exe: 1 file, 6 bytes written to standard output\n", {}},
        Habit{"ListLong", "l -l in.exe tree/a.txt", 0, nullptr, "", {}},
        Habit{"ListQuiet", "list in.exe -q", 0, "", "", {}},
        Habit{"QuietBeforeTheCommand", "-q t in.exe", 0, "", "", {}},
        Habit{"VerboseBeforeTheCommand", "-v test in.exe tree/a.txt", 0,
              "  ok  tree\\a.txt\nin.exe: OK (1 file, 0 folders, 5 bytes)\n", "", {}},
        Habit{"CreateDashC", "c new.exe -C tree a.txt sub --stub native -q", 0, "", "", {}},
        Habit{"ShortVersion", "-V", 0, "vorrin 1.50\n", "", {}},
        Habit{"LongVersion", "--version", 0, "vorrin 1.50\n", "", {}},
        Habit{"VersionAfterTheCommand", "list -V", 0, "vorrin 1.50\n", "", {}},
        Habit{"MisspelledOption", "create --comemnt hi out.exe tree", 2, "",
              "vorrin: unknown option '--comemnt' for create; did you mean '--comment'?\nTry 'vorrin create --help'.\n",
              {{"out.exe", ""}}},
        Habit{"MisspelledOptionWithValue", "x in.exe --overwrit=yes", 2, "",
              "vorrin: unknown option '--overwrit' for extract; did you mean '--overwrite'?\n"
              "Try 'vorrin extract --help'.\n",
              {}},
        Habit{"OptionOfAnotherCommand", "list in.exe -d out", 2, "",
              "vorrin: unknown option '-d' for list\nTry 'vorrin list --help'.\n", {}},
        Habit{"MisspelledCommand", "crate out.exe tree", 2, "",
              "vorrin: unknown command 'crate'; did you mean 'create'?\nTry 'vorrin --help'.\n", {}},
        Habit{"UnknownCommand", "pack out.exe tree", 2, "",
              "vorrin: unknown command 'pack'; the commands are create (c), list (l), test (t) and extract (x)\n"
              "Try 'vorrin --help'.\n",
              {}},
        Habit{"NoCommand", "-q", 2, "",
              "vorrin: a command is required: create (c), list (l), test (t) or extract (x)\nTry 'vorrin --help'.\n",
              {}},
        Habit{"MissingFile", "x", 2, "", "vorrin: FILE is required\nTry 'vorrin extract --help'.\n", {}}),
    [](const auto& param_info) { return std::string(param_info.param.label); });

// -C for create stores the names relative to the folder.
TEST(Habits, CreateDashCStoresNamesRelativeToTheFolder) {
  TempDir work;
  MakeArchives(work.path());
  ASSERT_EQ(RunTool("c new.exe -C tree a.txt sub --stub native -q", work.path()).exit_code, 0);
  const RunResult listed = RunTool("list new.exe --json", work.path());
  EXPECT_NE(listed.out.find("\"name\":\"a.txt\""), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find("\"name\":\"sub\\\\b.txt\""), std::string::npos) << listed.out;
}

// - stands for standard output to create and standard input to the others: a file made
// through a pipe has the bytes of one made into a file, and reads back through pipes; the
// copy of standard input is removed once read.
TEST(Habits, DashRoundTripsThroughPipes) {
  TempDir work;
  MakeArchives(work.path());
  const fs::path temporaries = work.path() / "tmp";
  fs::create_directory(temporaries);
  const std::string tool = "TMPDIR=" + ShellQuote(temporaries) + " " + ShellQuote(ToolPath());
  const RunResult made = RunShell(tool + " create - tree --stub native > piped.exe", work.path());
  ASSERT_EQ(made.exit_code, 0) << made.err;
  EXPECT_EQ(made.out, "");
  EXPECT_NE(made.err.find("-: 2 files, 2 folders"), std::string::npos) << made.err;
  EXPECT_EQ(ReadFileBytes(work.path() / "piped.exe"), ReadFileBytes(work.path() / "in.exe"));

  const RunResult listed = RunShell(tool + " c - tree --stub native | " + tool + " list -", work.path());
  EXPECT_EQ(listed.exit_code, 0) << listed.err;
  EXPECT_EQ(listed.out.substr(0, 19), "Archive:  - (at byt") << listed.out;
  EXPECT_NE(listed.out.find("tree\\sub\\b.txt\n"), std::string::npos) << listed.out;

  const RunResult tested = RunShell("cat in.exe | " + tool + " t -", work.path());
  EXPECT_EQ(tested.out, "-: OK (2 files, 2 folders, 11 bytes)\n") << tested.err;

  const RunResult extracted = RunShell("cat in.exe | " + tool + " x - -d out -q", work.path());
  EXPECT_EQ(extracted.exit_code, 0) << extracted.err;
  EXPECT_EQ(FilesUnder(work.path() / "out"),
            (std::map<std::string, std::string>{{"tree/a.txt", "first"}, {"tree/sub/b.txt", "second"}}));

  const RunResult one = RunShell("cat in.exe | " + tool + " x - -O tree/sub/b.txt | cat", work.path());
  EXPECT_EQ(one.out, "second");
  EXPECT_EQ(one.err, "");

  const auto cut = std::to_string(fs::file_size(work.path() / "in.exe") - 10);
  const RunResult damaged = RunShell("head -c " + cut + " in.exe | " + tool + " t -", work.path());
  EXPECT_EQ(damaged.exit_code, 1) << damaged.err;
  EXPECT_TRUE(fs::is_empty(temporaries)) << "the copy of standard input stays behind";
}

// With the archive on standard input, the questions about files that exist are asked at
// the terminal.
TEST(Habits, ArchiveFromStandardInputAsksAtTheTerminal) {
  TempDir work;
  MakeArchives(work.path());
  WriteFileBytes(work.path() / "tree" / "a.txt", "old a");
  WriteFileBytes(work.path() / "tree" / "sub" / "b.txt", "old b");
  WriteFileBytes(work.path() / "run", "#!/bin/sh\ncat in.exe | " + ShellQuote(ToolPath()) + " x - -q\n");
  fs::permissions(work.path() / "run", fs::perms::owner_all);
  WriteFileBytes(work.path() / "answers", "y\nn\n");
  const RunResult run = RunShell("python3 " + ShellQuote(std::string(VORRIN_SOURCE_DIR) + "/tests/support/pty_run.py") +
                                     " ./run . answers shown 60",
                                 work.path());
  EXPECT_EQ(run.out, "0\n") << run.err << ReadFileBytes(work.path() / "shown");
  EXPECT_EQ(ReadFileBytes(work.path() / "tree" / "a.txt"), "first");
  EXPECT_EQ(ReadFileBytes(work.path() / "tree" / "sub" / "b.txt"), "old b");
}

// A self-extracting file is never written to a terminal, which its bytes would steer.
TEST(Habits, CreateToATerminalIsRefused) {
  TempDir work;
  WriteFileBytes(work.path() / "a.txt", "a");
  WriteFileBytes(work.path() / "run", "#!/bin/sh\nexec " + ShellQuote(ToolPath()) + " create - a.txt --stub native\n");
  fs::permissions(work.path() / "run", fs::perms::owner_all);
  WriteFileBytes(work.path() / "nothing", "");
  const RunResult run = RunShell("python3 " + ShellQuote(std::string(VORRIN_SOURCE_DIR) + "/tests/support/pty_run.py") +
                                     " ./run . nothing shown 60",
                                 work.path());
  EXPECT_EQ(run.out, "2\n") << run.err;
  EXPECT_EQ(ReadFileBytes(work.path() / "shown"),
            "vorrin: -: standard output is a terminal; send it to a file or a pipe\n");
}

// Every help fits 80 columns with words whole, names its placeholders plainly, and the
// tool's own help lists the commands once.
TEST(Habits, HelpFitsEightyColumns) {
  TempDir work;
  for (const char* command : {"", "create ", "list ", "test ", "extract "}) {
    const RunResult help = RunTool(std::string(command) + "--help", work.path());
    ASSERT_EQ(help.exit_code, 0) << command;
    std::istringstream lines(help.out);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << command << line;
    for (const char* parser_word : {"INT", "[0 - 9]", "=6", "Subcommands", "OPTIONS", "--password-file TEXT"})
      EXPECT_EQ(help.out.find(parser_word), std::string::npos) << command << parser_word;
    EXPECT_NE(help.out.find("Examples:\n  vorrin "), std::string::npos) << command;
  }
  const std::string top = RunTool("--help", work.path()).out;
  EXPECT_EQ(top.find("Commands:"), top.rfind("Commands:"));
  EXPECT_EQ(RunTool("-h", work.path()).out, top);
}

// At a terminal the help takes its width: lines of at most 60 columns on one of 60.
TEST(Habits, HelpTakesTheTerminalsWidth) {
  TempDir work;
  WriteFileBytes(work.path() / "run", "#!/bin/sh\nexec " + ShellQuote(ToolPath()) + " extract --help\n");
  fs::permissions(work.path() / "run", fs::perms::owner_all);
  WriteFileBytes(work.path() / "nothing", "");
  const RunResult run = RunShell("python3 " + ShellQuote(std::string(VORRIN_SOURCE_DIR) + "/tests/support/pty_run.py") +
                                     " ./run . nothing shown 60 --columns 60",
                                 work.path());
  ASSERT_EQ(run.out, "0\n") << run.err;
  const std::string shown = ReadFileBytes(work.path() / "shown");
  std::istringstream lines(shown);
  std::size_t widest = 0;
  for (std::string line; std::getline(lines, line);) widest = std::max(widest, line.size());
  EXPECT_LE(widest, 60u) << shown;
  EXPECT_GT(widest, 50u) << shown;
}

} // namespace
} // namespace vorrin::test
