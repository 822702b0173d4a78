// Every way create can refuse: the message, the exit code, and nothing left behind (no
// output file, no temporary beside it).
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <span>
#include <thread>

#include "platform/tool_support.hpp"

#include "tests/support/file_tree.hpp"
#include "tests/support/files.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/tool/archive_builder.hpp"
#include "tests/tool/tool_run.hpp"
#include "tool/embedded_expanders.hpp"
#include "tool/stub.hpp"
#include "tool/tool_error.hpp"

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
  WriteFileBytes(work.path() / "eof-password", "ab\x1A" "cd\n");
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
        CreateFault{"PasswordWithEndOfInput", nullptr, "tree --stub native --password-file eof-password",
                    "eof-password: the password holds byte 0x1A, which the expander takes for the end of its input"},
        CreateFault{"StubIsAFolder", nullptr, "tree --stub tree",
                    "tree: cannot read the expander program: Is a directory"},
        CreateFault{"StubMissing", nullptr, "tree --stub nothere", "--stub nothere: no such expander or file"},
        CreateFault{"CommentFileIsAFolder", nullptr, "tree --stub native --comment-file tree",
                    "tree: cannot read the comment file: Is a directory"},
        CreateFault{"CommentFileMissing", nullptr, "tree --stub native --comment-file nothere",
                    "nothere: cannot open the comment file: No such"},
        CreateFault{"PasswordFileIsAFolder", nullptr, "tree --stub native --password-file tree",
                    "tree: cannot read the password file: Is a directory"},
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
                         "vorrin: tree/\xD0\xBC\xD0\xB8\xD1\x80" + unwritable +
                         "vorrin: these names are refused only because the expander is a Windows program; "
                         "--stub native makes a Linux file, which takes them\n");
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

// An expander the build carried goes with the tool wherever it is copied: the tool alone
// in a folder makes a file that starts with the carried program, the very one the build
// made. One the build lacked is looked for in an installation beside it, and named.
TEST(CreateStub, CarriedProgramsNeedNothingBesideTheTool) {
  TempDir work;
  fs::copy_file(ToolPath(), work.path() / "vorrin");
  WriteFileBytes(work.path() / "a.txt", "a");
  const std::pair<std::string, std::string> built[] = {
      {"native", ExpanderPath()}, {"win32", VORRIN_EMBEDDED_WIN32}, {"win64", VORRIN_EMBEDDED_WIN64}};
  for (const auto& [stub, built_file] : built) {
    const std::span<const std::uint8_t> carried = EmbeddedExpander(stub);
    const RunResult outcome = RunShell("./vorrin create out.exe a.txt -q --stub " + stub, work.path());
    if (carried.empty()) {
      EXPECT_EQ(outcome.exit_code, 2) << stub;
      const fs::path looked = work.path() / "../share/vorrin" / (stub == "native" ? "expander" : "expander-" + stub + ".exe");
      EXPECT_EQ(outcome.err, "vorrin: the " + stub + " expander is not installed (looked for " +
                                 looked.lexically_normal().string() + "); choose another with --stub\n");
      continue;
    }
    ASSERT_EQ(outcome.exit_code, 0) << stub << ": " << outcome.err;
    const std::string made = ReadFileBytes(work.path() / "out.exe");
    EXPECT_EQ(made.substr(0, carried.size()), std::string(carried.begin(), carried.end())) << stub;
    EXPECT_EQ(made.substr(0, carried.size()), ReadFileBytes(built_file)) << stub;
    EXPECT_EQ(RunShell("./vorrin test out.exe -q", work.path()).exit_code, 0) << stub;
    fs::remove(work.path() / "out.exe");
  }
}

// Where an expander the build lacked is looked for, and how its absence is told: in a build
// tree (where CMake keeps its cache) with the command that builds it, in an installation
// with the way round it. What is there is found; any other name is a path.
TEST(CreateStub, FileOfAMissingProgramIsNamedWithWhereItWasLooked) {
  for (const bool build_tree : {true, false}) {
    TempDir work;
    fs::create_directories(work.path() / "bin");
    if (build_tree) WriteFileBytes(work.path() / "bin" / "CMakeCache.txt", "");
    for (const std::string stub : {"native", "win32", "win64"}) {
      const fs::path looked = build_tree ? work.path() / (stub == "native" ? "bin/expander" : stub + "/expander.exe")
                                         : work.path() / "share/vorrin" /
                                               (stub == "native" ? "expander" : "expander-" + stub + ".exe");
      const std::string expected =
          build_tree ? "the " + stub + " expander is not built (looked for " + looked.string() +
                           "); build it with: cmake --preset " + stub + " && cmake --build --preset " + stub
                     : "the " + stub + " expander is not installed (looked for " + looked.string() +
                           "); choose another with --stub";
      try {
        FindStubFile(stub, work.path() / "bin");
        ADD_FAILURE() << stub << " found where nothing is";
      } catch (const ToolError& e) {
        EXPECT_EQ(std::string(e.what()), expected);
      }
      fs::create_directories(looked.parent_path());
      WriteFileBytes(looked, "program");
      EXPECT_EQ(FindStubFile(stub, work.path() / "bin"), looked);
    }
  }
  EXPECT_EQ(FindStubFile("some/where.exe", "/nowhere"), fs::path("some/where.exe"));
}

// The known names are taken in any case, and linux and windows name the native and win32
// ones.
TEST(CreateStub, NamesInAnyCase) {
  TempDir work;
  WriteFileBytes(work.path() / "a.txt", "a");
  for (const auto& [given, named] : std::vector<std::pair<std::string, std::string>>{
           {"Linux", "native"}, {"NATIVE", "native"}, {"Windows", "win32"}, {"WIN32", "win32"}, {"Win64", "win64"}}) {
    const std::span<const std::uint8_t> carried = EmbeddedExpander(named);
    if (carried.empty()) continue;
    const RunResult outcome = RunTool("create out.exe a.txt -q --stub " + given, work.path());
    ASSERT_EQ(outcome.exit_code, 0) << given << ": " << outcome.err;
    EXPECT_EQ(ReadFileBytes(work.path() / "out.exe").substr(0, carried.size()),
              std::string(carried.begin(), carried.end()))
        << given;
    fs::remove(work.path() / "out.exe");
  }
}

// A --stub that is neither a known name nor a file is told with the choices.
TEST(CreateStub, UnknownChoiceListsTheChoices) {
  TempDir work;
  WriteFileBytes(work.path() / "a.txt", "a");
  const RunResult outcome = RunTool("create out.exe a.txt --stub linx", work.path());
  EXPECT_EQ(outcome.exit_code, 2);
  EXPECT_EQ(outcome.err, "vorrin: --stub linx: no such expander or file; choose win32 (the default; also windows), "
                         "win64, native (also linux), or the path of an expander program\n");
  EXPECT_FALSE(fs::exists(work.path() / "out.exe"));
}

// --launch takes a name as stored or relative to an input given, in any case for a
// Windows expander; when it names no file, the nearest stored files are listed.
struct LaunchCase {
  const char* label;
  const char* arguments; // after "create out.exe"
  const char* outcome;   // the Launch line of list, or the error
};
void PrintTo(const LaunchCase& c, std::ostream* out) { *out << c.label; }

class LaunchTest : public ::testing::TestWithParam<LaunchCase> {};

TEST_P(LaunchTest, NameIsFoundOrTheNearestAreListed) {
  TempDir work;
  for (const char* name : {"MyApp/Setup.bat", "MyApp/readme.txt", "MyApp/bin/run.sh", "Other/bin/run.sh"}) {
    fs::create_directories((work.path() / name).parent_path());
    WriteFileBytes(work.path() / name, "x");
  }
  WriteFileBytes(work.path() / "win.exe", StandInProgram(kWindowsProgramStart));
  const RunResult made = RunTool(std::string("create out.exe ") + GetParam().arguments, work.path());
  if (made.exit_code == 0) {
    const RunResult listed = RunTool("list out.exe", work.path());
    const std::size_t at = listed.out.find("Launch:   ");
    ASSERT_NE(at, std::string::npos) << listed.out;
    EXPECT_EQ(listed.out.substr(at, listed.out.find('\n', at) - at), GetParam().outcome);
  } else {
    EXPECT_EQ(made.exit_code, 2);
    EXPECT_EQ(made.err, GetParam().outcome);
    EXPECT_FALSE(fs::exists(work.path() / "out.exe"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Names, LaunchTest,
    ::testing::Values(
        LaunchCase{"AsStored", "MyApp --stub native --launch MyApp/Setup.bat", "Launch:   MyApp\\Setup.bat"},
        LaunchCase{"RelativeToAnInput", "MyApp --stub native --launch bin/run.sh", "Launch:   MyApp\\bin\\run.sh"},
        LaunchCase{"TwoInputsHoldIt", "MyApp ./Other/ --stub native --launch bin\\\\run.sh",
                   "vorrin: --launch bin\\run.sh: names more than one file (MyApp\\bin\\run.sh, "
                   "Other\\bin\\run.sh); give the name as stored\n"},
        LaunchCase{"AnyCaseOnWindows", "MyApp --stub win.exe --launch setup.BAT", "Launch:   MyApp\\Setup.bat"},
        LaunchCase{"AsStoredWins", "MyApp Other --stub native --launch Other/bin/run.sh",
                   "Launch:   Other\\bin\\run.sh"},
        LaunchCase{"CaseMattersOnLinux", "MyApp --stub native --launch setup.BAT",
                   "vorrin: --launch setup.BAT: names no file in the archive; the nearest stored files: "
                   "MyApp\\Setup.bat, MyApp\\bin\\run.sh, MyApp\\readme.txt\n"},
        LaunchCase{"AFolder", "MyApp/bin --stub native --launch MyApp/bin",
                   "vorrin: --launch MyApp/bin: names no file in the archive; the one stored file: "
                   "MyApp\\bin\\run.sh\n"}),
    [](const auto& param_info) { return std::string(param_info.param.label); });

// A program too large to be an expander is refused from its size, before it is read: a
// sparse file of 3 GiB takes no room and, read, would take gigabytes of memory.
TEST(CreateStub, ProgramTooLargeIsRefusedUnread) {
  TempDir work;
  WriteFileBytes(work.path() / "a.txt", "a");
  { std::ofstream(work.path() / "huge.exe"); }
  fs::resize_file(work.path() / "huge.exe", 3ull << 30);
  // The address-space limit shows that it is never read; AddressSanitizer's shadow memory
  // cannot start under one, so that build checks the refusal alone.
#if defined(__SANITIZE_ADDRESS__)
  const std::string limit;
#else
  const std::string limit = "ulimit -v 1000000; ";
#endif
  const RunResult outcome = RunShell(limit + ShellQuote(ToolPath()) + " create out.exe a.txt --stub huge.exe", work.path());
  EXPECT_EQ(outcome.exit_code, 2);
  EXPECT_EQ(outcome.err, "vorrin: huge.exe: larger than an expander program can be (the whole self-extracting file "
                         "stays below 2 GiB)\n");
  EXPECT_FALSE(fs::exists(work.path() / "out.exe"));
}

// An error about the output names the file asked for, never the temporary beside it.
TEST(CreateOutput, ErrorsNameTheFileAskedFor) {
  TempDir work;
  fs::create_directory(work.path() / "tree");
  WriteFileBytes(work.path() / "tree" / "a.txt", "a");
  const std::pair<const char*, const char*> cases[] = {
      {"create nodir/sub/out.exe tree --stub native", "vorrin: nodir/sub/out.exe: cannot create: No such file or directory\n"},
      {"create tree tree/a.txt --stub native",
       "vorrin: tree: is a folder, not a regular file; create writes only regular files and leaves it as it is\n"},
  };
  for (const auto& [command, message] : cases) {
    const RunResult outcome = RunTool(command, work.path());
    EXPECT_EQ(outcome.exit_code, 2) << command;
    EXPECT_EQ(outcome.err, message) << command;
  }
  EXPECT_EQ(FilesUnder(work.path()).size(), 1u) << "only tree/a.txt";
}

// create writes only regular files: whatever else stands at the output is refused and left
// as it was, a link and the file it leads to alike.
TEST(CreateOutput, OnlyARegularFileIsReplaced) {
  struct Case {
    const char* label;
    std::function<void(const fs::path&)> make; // makes "out"
    const char* kind;
    fs::file_type type;
  };
  const Case cases[] = {
      {"Fifo", [](const fs::path& at) { ASSERT_EQ(RunShell("mkfifo out", at).exit_code, 0); }, "a device, a pipe or a socket",
       fs::file_type::fifo},
      {"LinkToAFile", [](const fs::path& at) { fs::create_symlink("target.txt", at / "out"); }, "a symbolic link",
       fs::file_type::symlink},
      {"LinkToNothing", [](const fs::path& at) { fs::create_symlink("nowhere", at / "out"); }, "a symbolic link",
       fs::file_type::symlink},
      {"Folder", [](const fs::path& at) { fs::create_directory(at / "out"); }, "a folder", fs::file_type::directory},
  };
  for (const Case& c : cases) {
    TempDir work;
    WriteFileBytes(work.path() / "a.txt", "a");
    WriteFileBytes(work.path() / "target.txt", "the link's target");
    c.make(work.path());
    const RunResult outcome = RunTool("create out a.txt --stub native", work.path());
    EXPECT_EQ(outcome.exit_code, 2) << c.label;
    EXPECT_EQ(outcome.err, std::string("vorrin: out: is ") + c.kind +
                               ", not a regular file; create writes only regular files and leaves it as it is\n")
        << c.label;
    EXPECT_EQ(fs::symlink_status(work.path() / "out").type(), c.type) << c.label;
    EXPECT_EQ(ReadFileBytes(work.path() / "target.txt"), "the link's target") << c.label;
    EXPECT_EQ(std::distance(fs::directory_iterator(work.path()), fs::directory_iterator()), 3) << c.label;
  }
}

// create replaces an existing file only when it is a self-extracting file of this system, or
// with --force; an output that is one of the inputs, never: with the arguments swapped by
// mistake, nothing is lost.
TEST(CreateOutput, ReplacesOnlyWhatItMadeOrWasToldTo) {
  struct Case {
    const char* label;
    const char* command;
    int exit_code;
    const char* message; // on standard error
    bool replaced;       // out.exe, notes.txt or tree/a.txt is a new self-extracting file
    const char* output;
  };
  const Case cases[] = {
      {"SwappedArguments", "create tree/a.txt tree --stub native", 2,
       "vorrin: tree/a.txt: lies inside the folder tree, which it packs; create does not write into what it packs "
       "(write it elsewhere)\n",
       false, "tree/a.txt"},
      {"SwappedFiles", "create notes.txt tree/a.txt --stub native", 2,
       "vorrin: notes.txt: exists and is not a self-extracting file of this system; it is left as it is (--force "
       "replaces it)\n",
       false, "notes.txt"},
      {"AnyOtherFile", "create notes.txt tree --stub native -q", 2,
       "vorrin: notes.txt: exists and is not a self-extracting file of this system; it is left as it is (--force "
       "replaces it)\n",
       false, "notes.txt"},
      {"Forced", "create notes.txt tree --stub native -q --force", 0, "", true, "notes.txt"},
      {"MadeAgain", "create out.exe tree --stub native -q", 0, "", true, "out.exe"},
      {"OutputIsAnInput", "create out.exe out.exe tree --stub native -q --force", 2,
       "vorrin: out.exe: is also the input out.exe; create does not write over what it packs\n", false, "out.exe"},
  };
  for (const Case& c : cases) {
    TempDir work;
    fs::create_directory(work.path() / "tree");
    WriteFileBytes(work.path() / "tree" / "a.txt", "a");
    WriteFileBytes(work.path() / "notes.txt", "my notes");
    ASSERT_EQ(RunTool("create out.exe tree --stub native -q", work.path()).exit_code, 0);
    const std::string before = ReadFileBytes(work.path() / c.output);
    const RunResult outcome = RunTool(c.command, work.path());
    EXPECT_EQ(outcome.exit_code, c.exit_code) << c.label << ": " << outcome.err;
    EXPECT_EQ(outcome.err, c.message) << c.label;
    const std::string after = ReadFileBytes(work.path() / c.output);
    if (c.replaced) {
      EXPECT_EQ(RunTool(std::string("test -q ") + c.output, work.path()).exit_code, 0) << c.label;
      EXPECT_NE(after, "my notes") << c.label;
    } else {
      EXPECT_EQ(after, before) << c.label;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(work.path()), fs::directory_iterator()), 3) << c.label;
  }
}

// The output is never a file packed nor inside a folder packed, with or without --force,
// however either is spelt: the walk would leave it out, and a file there would be neither
// packed nor kept. Refused before anything is written.
TEST(CreateOutput, NeverWhereItPacks) {
  const std::string inside = "lies inside the folder ";
  const std::string packs = ", which it packs; create does not write into what it packs (write it elsewhere)\n";
  struct Case {
    const char* label;
    const char* command;
    std::string message; // after "vorrin: "; empty: made
  };
  const Case cases[] = {
      {"FileInsideForced", "create MyApp/setup.exe MyApp --force", "MyApp/setup.exe: " + inside + "MyApp" + packs},
      {"FileInside", "create MyApp/setup.exe MyApp", "MyApp/setup.exe: " + inside + "MyApp" + packs},
      {"NewFileInside", "create MyApp/new.exe docs MyApp", "MyApp/new.exe: " + inside + "MyApp" + packs},
      {"DeeperInside", "create MyApp/bin/new.exe MyApp", "MyApp/bin/new.exe: " + inside + "MyApp" + packs},
      {"OtherSpelling", "create ./MyApp/../MyApp/setup.exe MyApp/ --force",
       "./MyApp/../MyApp/setup.exe: " + inside + "MyApp/" + packs},
      {"FromTheFolder", "create MyApp/setup.exe -C MyApp . --force", "MyApp/setup.exe: " + inside + "." + packs},
      {"TheFileItself", "create MyApp/setup.exe MyApp/setup.exe --force",
       "MyApp/setup.exe: is also the input MyApp/setup.exe; create does not write over what it packs\n"},
      {"Beside", "create setup.exe MyApp", ""},
      {"NameThatBeginsAlike", "create MyApp2/setup.exe MyApp", ""},
  };
  for (const Case& c : cases) {
    TempDir work;
    fs::create_directories(work.path() / "MyApp" / "bin");
    fs::create_directories(work.path() / "MyApp2");
    fs::create_directories(work.path() / "docs");
    WriteFileBytes(work.path() / "MyApp" / "setup.exe", "my own program");
    WriteFileBytes(work.path() / "MyApp" / "readme.txt", "read me");
    const auto before = FilesUnder(work.path());
    const RunResult outcome = RunTool(std::string(c.command) + " --stub native -q", work.path());
    if (c.message.empty()) {
      EXPECT_EQ(outcome.exit_code, 0) << c.label << ": " << outcome.err;
      continue;
    }
    EXPECT_EQ(outcome.exit_code, 2) << c.label;
    EXPECT_EQ(outcome.err, "vorrin: " + c.message) << c.label;
    EXPECT_EQ(FilesUnder(work.path()), before) << c.label;
    EXPECT_EQ(ReadFileBytes(work.path() / "MyApp" / "setup.exe"), "my own program") << c.label;
  }
}

// The same through a link to the folder packed, or to the folder that holds the output.
TEST(CreateOutput, NeverWhereItPacksThroughALink) {
  TempDir work;
  fs::create_directories(work.path() / "MyApp");
  WriteFileBytes(work.path() / "MyApp" / "setup.exe", "my own program");
  fs::create_directory_symlink("MyApp", work.path() / "app");
  for (const char* command : {"create app/setup.exe MyApp --force", "create MyApp/setup.exe app --force",
                              "create app/new.exe MyApp"}) {
    const RunResult outcome = RunTool(std::string(command) + " --stub native -q", work.path());
    EXPECT_EQ(outcome.exit_code, 2) << command;
    EXPECT_NE(outcome.err.find("which it packs"), std::string::npos) << command << ": " << outcome.err;
    EXPECT_EQ(ReadFileBytes(work.path() / "MyApp" / "setup.exe"), "my own program") << command;
    EXPECT_FALSE(fs::exists(work.path() / "MyApp" / "new.exe")) << command;
  }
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
    ASSERT_EQ(RunShell("SOURCE_DATE_EPOCH=" + an_hour_ago + " " + ToolCommand() +
                           " create out.exe tree --stub native -q",
                       work.path() / copy)
                  .exit_code,
              0);
  EXPECT_EQ(ReadFileBytes(work.path() / "one/out.exe"), ReadFileBytes(work.path() / "two/out.exe"));
  const RunResult listed = RunShell("SOURCE_DATE_EPOCH=x " + ToolCommand() + " create x.exe one --stub native",
                                    work.path());
  EXPECT_EQ(listed.exit_code, 2);
  EXPECT_EQ(listed.err, "vorrin: SOURCE_DATE_EPOCH=x: not a number of seconds since 1970\n");
}

} // namespace
} // namespace vorrin::test
