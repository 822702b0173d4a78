// Every way create can refuse: the message, the exit code, and nothing left behind (no
// output file, no temporary beside it).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "platform/tool_support.hpp"

#include "tests/support/file_tree.hpp"
#include "tests/support/files.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/tool/archive_builder.hpp"
#include "tests/tool/tool_run.hpp"

namespace fs = std::filesystem;

namespace vorrin::test {
namespace {

struct CreateFault {
  const char* label;
  const char* file;      // one file to make inside "tree" (besides a.txt), or nullptr
  const char* arguments; // after "create out.exe"
  const char* message;   // how the error line begins, after "vorrin: "
};
void PrintTo(const CreateFault& c, std::ostream* out) { *out << c.label; }


class CreateFaultTest : public ::testing::TestWithParam<CreateFault> {};

TEST_P(CreateFaultTest, RefusesBeforeWritingAnything) {
  const CreateFault& c = GetParam();
  TempDir work;
  fs::create_directory(work.path() / "tree");
  WriteFileBytes(work.path() / "tree" / "a.txt", "a");
  if (c.file) WriteFileBytes(work.path() / "tree" / c.file, "x");
  WriteFileBytes(work.path() / "empty-password", "\n");
  WriteFileBytes(work.path() / "win.exe", StandInProgram(kWindowsProgramStart));
  const auto before = FilesUnder(work.path());
  const RunResult outcome = RunTool(std::string("create out.exe ") + c.arguments, work.path());
  EXPECT_EQ(outcome.exit_code, 2);
  EXPECT_EQ(outcome.err.rfind(std::string("vorrin: ") + c.message, 0), 0u) << outcome.err;
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(FilesUnder(work.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, CreateFaultTest,
    ::testing::Values(
        CreateFault{"MissingInput", nullptr, "tree nothere --stub native", "nothere: no such file or folder"},
        CreateFault{"StubNotAnExpander", nullptr, "tree --stub tree/a.txt",
                    "tree/a.txt: not an expander program (no length record that matches its size)"},
        CreateFault{"LaunchNotAMember", nullptr, "tree --stub native --launch tree/b.txt",
                    "--launch tree/b.txt: names no file in the archive"},
        CreateFault{"LaunchNamesAFolder", nullptr, "tree --stub native --launch tree",
                    "--launch tree: names no file in the archive"},
        CreateFault{"LaunchWithoutExtensionOnWindows", "setup", "tree --stub win.exe --launch tree/setup",
                    "--launch tree/setup: has no extension"},
        CreateFault{"Unrepresentable", "\xE6\x97\xA5\xE6\x9C\xAC.txt", "tree --stub native --name-encoding 1252",
                    "tree/\xE6\x97\xA5\xE6\x9C\xAC.txt: the name cannot be written in windows-1252"},
        CreateFault{"Colon", "a:b.txt", "tree --stub native", "tree/a:b.txt: the name holds ':'"},
        CreateFault{"Backslash", "a\\b.txt", "tree --stub native", "tree/a\\b.txt: the name holds '\\'"},
        CreateFault{"WindowsWildcard", "what?.txt", "tree --stub win.exe", "tree/what?.txt: the name holds '?'"},
        CreateFault{"DotsComponent", "...", "tree --stub native",
                    "tree/...: the name could lead outside the target folder"},
        CreateFault{"EmptyPassword", nullptr, "tree --stub native --password-file empty-password",
                    "empty-password: the password is empty"},
        CreateFault{"PasswordWithoutTerminal", nullptr, "tree --stub native --password",
                    "--password asks on a terminal"},
        CreateFault{"UnknownEncoding", nullptr, "tree --stub native --name-encoding no-such-page",
                    "unknown name encoding 'no-such-page'"},
        CreateFault{"ExtremeWithoutAnOptimalLevel", nullptr, "tree --stub native -6 --extreme",
                    "--extreme goes with -8 or -9"}),
    [](const auto& param_info) { return std::string(param_info.param.label); });

// Names that a Windows expander would not write, or would write as another file, are all
// named before anything is written when the program in front is a Windows one, with those
// its code page cannot hold; for a program of another system (UTF-8) they are plain names,
// and so are the characters only Windows forbids.
TEST(CreateNames, WindowsStubRefusesEveryNameWindowsCannotWrite) {
  TempDir work;
  const fs::path tree = work.path() / "tree";
  fs::create_directories(tree / "Docs");
  fs::create_directories(tree / "docs");
  for (const char* name : {"NUL", "con.txt", "aux.c", "Com1.tar.gz", "lpt1 .log", "trail.", "trail ", "CamelCase.txt",
                           "camelcase.txt", "\xC3\x84rger.txt", "\xC3\xA4rger.txt", "\xD0\x9C\xD0\xB8\xD1\x80",
                           "\xD0\xBC\xD0\xB8\xD1\x80", "console.txt", "com10", "what?.txt", "Docs/x.txt",
                           "docs/X.txt"})
    WriteFileBytes(tree / name, "x");
  WriteFileBytes(work.path() / "win.exe", StandInProgram(kWindowsProgramStart));
  WriteFileBytes(work.path() / "linux", StandInProgram(kLinuxProgramStart));
  const auto before = FilesUnder(work.path());

  const RunResult refused = RunTool("create out.exe tree --stub win.exe", work.path());
  EXPECT_EQ(refused.exit_code, 2);
  const std::string device = ": the name is the device ";
  const std::string dropped = ": the name ends with ";
  const std::string clash = ": the name differs only in case from ";
  const std::string unwritable = ": the name cannot be written in windows-1252 (choose another --name-encoding)\n";
  EXPECT_EQ(refused.err, "vorrin: tree/Com1.tar.gz" + device + "COM1 on Windows, with any extension\n"
                         "vorrin: tree/NUL" + device + "NUL on Windows, with any extension\n"
                         "vorrin: tree/aux.c" + device + "AUX on Windows, with any extension\n"
                         "vorrin: tree/camelcase.txt" + clash + "tree/CamelCase.txt, and Windows takes them for one\n"
                         "vorrin: tree/con.txt" + device + "CON on Windows, with any extension\n"
                         "vorrin: tree/docs" + clash + "tree/Docs, and Windows takes them for one\n"
                         "vorrin: tree/lpt1 .log" + device + "LPT1 on Windows, with any extension\n"
                         "vorrin: tree/trail " + dropped + "a blank, which Windows drops from names\n"
                         "vorrin: tree/trail." + dropped + "'.', which Windows drops from names\n"
                         "vorrin: tree/what?.txt: the name holds '?', which Windows does not allow in names\n"
                         "vorrin: tree/\xC3\xA4rger.txt" + clash + "tree/\xC3\x84rger.txt, and Windows takes them for one\n"
                         "vorrin: tree/\xD0\x9C\xD0\xB8\xD1\x80" + unwritable +
                         "vorrin: tree/\xD0\xBC\xD0\xB8\xD1\x80" + unwritable);
  EXPECT_EQ(FilesUnder(work.path()), before);

  for (const char* stub : {"native", "linux"}) {
    const RunResult made = RunTool("create out.exe tree -q --stub " + std::string(stub), work.path());
    EXPECT_EQ(made.exit_code, 0) << stub << ": " << made.err;
    const RunResult listed = RunTool("list out.exe", work.path());
    for (const char* name : {"NUL", "trail ", "camelcase.txt", "what?.txt", "docs\\X.txt"})
      EXPECT_NE(listed.out.find("  tree\\" + std::string(name) + "\n"), std::string::npos) << stub << ": " << name;
    fs::remove(work.path() / "out.exe");
  }
}

// What create packs anyway but tells about: the archive is made, the warning is on
// standard error, and -q keeps it away.
struct CreateWarning {
  const char* label;
  std::function<void(const fs::path& tree)> prepare;
  const char* arguments; // after "create out.exe tree --stub native"
  const char* warning;   // after "vorrin: warning: "
};
void PrintTo(const CreateWarning& c, std::ostream* out) { *out << c.label; }

class CreateWarningTest : public ::testing::TestWithParam<CreateWarning> {};

TEST_P(CreateWarningTest, PacksTheRestAndSaysWhy) {
  const CreateWarning& c = GetParam();
  TempDir work;
  fs::create_directory(work.path() / "tree");
  WriteFileBytes(work.path() / "tree" / "a.txt", "a");
  WriteFileBytes(work.path() / "pw", "s\xc3\xa9same\n");
  c.prepare(work.path() / "tree");
  const std::string command = std::string("create out.exe tree --stub native ") + c.arguments;
  const RunResult told = RunTool(command, work.path());
  EXPECT_EQ(told.exit_code, 0) << told.err;
  EXPECT_NE(told.err.find(std::string("vorrin: warning: ") + c.warning), std::string::npos) << told.err;
  const RunResult listed = RunTool("list out.exe --password-file pw", work.path());
  EXPECT_EQ(listed.exit_code, 0) << listed.err;
  EXPECT_NE(listed.out.find("tree\\a.txt"), std::string::npos) << listed.out;

  fs::remove(work.path() / "out.exe");
  const RunResult quiet = RunTool(command + " -q", work.path());
  EXPECT_EQ(quiet.exit_code, 0) << quiet.err;
  EXPECT_EQ(quiet.out + quiet.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CreateWarningTest,
    ::testing::Values(
        CreateWarning{"LinkToFolder", [](const fs::path& tree) { fs::create_directory_symlink(".", tree / "loop"); },
                      "", "tree/loop: left out: a link to a folder"},
        CreateWarning{"DanglingLink", [](const fs::path& tree) { fs::create_symlink("nowhere", tree / "gone"); },
                      "", "tree/gone: left out: a link to nothing"},
        CreateWarning{"PasswordBeyondAscii", [](const fs::path&) {}, "--password-file pw",
                      "the password holds characters beyond ASCII"}),
    [](const auto& param_info) { return std::string(param_info.param.label); });

// A missing stub is named with the place looked at: in a build tree (where CMake keeps its
// cache) with the command that builds it, in an installation with the way round it.
TEST(CreateStub, MissingProgramIsNamedWithWhereItWasLooked) {
  for (const bool build_tree : {true, false}) {
    TempDir work;
    fs::create_directories(work.path() / "bin");
    fs::copy_file(ToolPath(), work.path() / "bin" / "vorrin");
    if (build_tree) WriteFileBytes(work.path() / "bin" / "CMakeCache.txt", "");
    WriteFileBytes(work.path() / "a.txt", "a");
    for (const std::string stub : {"native", "win32", "win64"}) {
      const RunResult outcome = RunShell("bin/vorrin create out.exe a.txt --stub " + stub, work.path());
      EXPECT_EQ(outcome.exit_code, 2);
      const fs::path looked = build_tree ? work.path() / (stub == "native" ? "bin/expander" : stub + "/expander.exe")
                                         : work.path() / "share/vorrin" /
                                               (stub == "native" ? "expander" : "expander-" + stub + ".exe");
      const std::string expected =
          build_tree ? "vorrin: the " + stub + " expander is not built (looked for " + looked.string() +
                           "); build it with: cmake --preset " + stub + " && cmake --build --preset " + stub + "\n"
                     : "vorrin: the " + stub + " expander is not installed (looked for " + looked.string() +
                           "); choose another with --stub\n";
      EXPECT_EQ(outcome.err, expected);
      EXPECT_FALSE(fs::exists(work.path() / "out.exe"));
    }
  }
}

// An error about the output names the file asked for, never the temporary beside it.
TEST(CreateOutput, ErrorsNameTheFileAskedFor) {
  TempDir work;
  fs::create_directory(work.path() / "tree");
  WriteFileBytes(work.path() / "tree" / "a.txt", "a");
  const std::pair<const char*, const char*> cases[] = {
      {"create nodir/sub/out.exe tree --stub native", "vorrin: nodir/sub/out.exe: cannot create: No such file or directory\n"},
      {"create tree tree/a.txt --stub native", "vorrin: tree: cannot put the file in place: Is a directory\n"},
  };
  for (const auto& [command, message] : cases) {
    const RunResult outcome = RunTool(command, work.path());
    EXPECT_EQ(outcome.exit_code, 2) << command;
    EXPECT_EQ(outcome.err, message) << command;
  }
  EXPECT_EQ(FilesUnder(work.path()).size(), 1u) << "only tree/a.txt";
}

// With SOURCE_DATE_EPOCH no stored time is later than it: two files with the same bytes
// and last-write time but made at different moments pack to the same bytes.
TEST(CreateReproducible, SourceDateEpochClampsEveryTime) {
  TempDir work;
  const WindowsTime written = WindowsTimeNow() - 7200ull * 10000000; // two hours ago
  for (const char* copy : {"one", "two"}) {
    fs::create_directories(work.path() / copy / "tree");
    WriteFileBytes(work.path() / copy / "tree" / "f.txt", "same bytes");
    SetLastWrite(work.path() / copy / "tree" / "f.txt", written);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  platform::FileStamps one, two;
  ASSERT_EQ(platform::ReadFileStamps((work.path() / "one/tree/f.txt").c_str(), one), 0);
  ASSERT_EQ(platform::ReadFileStamps((work.path() / "two/tree/f.txt").c_str(), two), 0);
  if (one.creation == two.creation)
    GTEST_SKIP() << "this file system keeps no creation times: the two copies cannot differ in one";
  const std::string an_hour_ago = std::to_string((WindowsTimeNow() - 116444736000000000ull) / 10000000 - 3600);
  for (const char* copy : {"one", "two"})
    ASSERT_EQ(RunShell("SOURCE_DATE_EPOCH=" + an_hour_ago + " " + ShellQuote(ToolPath()) +
                           " create out.exe tree --stub native -q",
                       work.path() / copy)
                  .exit_code,
              0);
  EXPECT_EQ(ReadFileBytes(work.path() / "one/out.exe"), ReadFileBytes(work.path() / "two/out.exe"));
  const RunResult listed = RunShell("SOURCE_DATE_EPOCH=x " + ShellQuote(ToolPath()) + " create x.exe one --stub native",
                                    work.path());
  EXPECT_EQ(listed.exit_code, 2);
  EXPECT_EQ(listed.err, "vorrin: SOURCE_DATE_EPOCH=x: not a number of seconds since 1970\n");
}

TEST(CreateStub, ProgramIsFoundInTheInstallTree) {
  TempDir prefix;
  fs::create_directories(prefix.path() / "bin");
  fs::create_directories(prefix.path() / "share" / "vorrin");
  fs::copy_file(ToolPath(), prefix.path() / "bin" / "vorrin");
  fs::copy_file(ExpanderPath(), prefix.path() / "share" / "vorrin" / "expander");
  WriteFileBytes(prefix.path() / "a.txt", "a");
  const RunResult outcome = RunShell("bin/vorrin create out.exe a.txt --stub native -q", prefix.path());
  EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
  const RunResult listed = RunShell("bin/vorrin list out.exe", prefix.path());
  EXPECT_NE(listed.out.find("(at byte " + std::to_string(fs::file_size(ExpanderPath())) + " of"), std::string::npos)
      << listed.out;
}

} // namespace
} // namespace vorrin::test
