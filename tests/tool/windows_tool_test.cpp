// The Windows tool (vorrin.exe, under wine64) beside the native one: the same bytes from the
// same inputs, names in any script given on the command line and found on disk, paths past
// 260 characters, the three file times, and the names that only Windows refuses. These run
// in the tool_wine64 test, where VORRIN_TOOL_UNDER_TEST names vorrin.exe; the tests both
// tools share run there too, over the same tables as the native tool.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/support/file_tree.hpp"
#include "tests/support/files.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/tool/archive_builder.hpp"
#include "tests/tool/tool_run.hpp"

namespace fs = std::filesystem;

namespace vorrin::test {
namespace {

constexpr WindowsTime kTicksPerSecond = 10000000;
constexpr WindowsTime kUnixEpoch = 116444736000000000;

class WindowsToolTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (WindowsToolUnderTest().empty()) GTEST_SKIP() << "runs with vorrin.exe under wine64 (the tool_wine64 test)";
  }
  RunResult Windows(const std::string& arguments) { return RunTool(arguments, dir.path()); }
  RunResult Linux(const std::string& arguments) { return RunShell(ShellQuote(ToolPath()) + " " + arguments, dir.path()); }

  TempDir dir;
};

// Names in several scripts, nested and empty folders, an empty file and one of many blocks.
void MakeTree(const fs::path& root) {
  fs::create_directories(root / "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E" / "deeper"); // 日本語
  fs::create_directories(root / "empty");
  WriteFileBytes(root / "\xC3\x84rger.txt", "umlaut\n");                                          // Ärger.txt
  WriteFileBytes(root / "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E" / "\xE8\xA1\xA8.txt", "table\n"); // 表.txt
  WriteFileBytes(root / "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E" / "deeper" / "emoji \xF0\x9F\x98\x80.txt", "beyond the BMP");
  WriteFileBytes(root / "empty.txt", "");
  std::string big;
  for (int i = 0; big.size() < 200000; ++i) big += "line " + std::to_string(i * 7919 % 1013) + "\n";
  WriteFileBytes(root / "big.txt", big);
}

// With SOURCE_DATE_EPOCH older than every input, every stored time is that one: both tools
// write the same bytes, whatever the expander, level, password or comment, and read them
// back the same way, in JSON byte for byte.
TEST_F(WindowsToolTest, CreatesTheSameBytesAsTheLinuxTool) {
  MakeTree(dir.path() / "tree");
  WriteFileBytes(dir.path() / "pw", "secret\n");
  const std::string options[] = {
      "--stub win32",
      "--stub win64 -9 --password-file pw --comment 'Read me' --launch 'tree/big.txt'",
      "--stub native -1 -j 3",
      "--stub win32 --name-encoding UTF-8 --exclude '*.bin'",
  };
  for (const std::string& option : options) {
    const std::string epoch = "SOURCE_DATE_EPOCH=1000000000 ";
    const RunResult windows = RunShell(epoch + ToolCommand() + " create w.exe tree -q " + option, dir.path());
    const RunResult linux = RunShell(epoch + ShellQuote(ToolPath()) + " create l.exe tree -q " + option, dir.path());
    const bool unicode = option.find("UTF-8") != std::string::npos || option.find("native") != std::string::npos;
    if (!unicode) {
      // windows-1252 cannot hold the names in other scripts: both refuse them alike.
      EXPECT_EQ(windows.exit_code, 2) << option;
      EXPECT_EQ(windows.err, linux.err) << option;
      EXPECT_EQ(windows.exit_code, linux.exit_code) << option;
      continue;
    }
    ASSERT_EQ(windows.exit_code, 0) << option << ": " << windows.err;
    ASSERT_EQ(linux.exit_code, 0) << option << ": " << linux.err;
    EXPECT_EQ(ReadFileBytes(dir.path() / "w.exe"), ReadFileBytes(dir.path() / "l.exe")) << option;
    const std::string password = option.find("password") != std::string::npos ? " --password-file pw" : "";
    const RunResult windows_list = Windows("list w.exe --json" + password);
    EXPECT_EQ(windows_list.exit_code, 0) << windows_list.err;
    EXPECT_EQ(windows_list.out, Linux("list w.exe --json" + password).out) << option;
  }
}

// The same with names windows-1252 holds, for the default expander.
TEST_F(WindowsToolTest, CreatesTheSameBytesInTheDefaultCodePage) {
  fs::create_directories(dir.path() / "tree" / "sub");
  WriteFileBytes(dir.path() / "tree" / "caf\xC3\xA9.txt", "accent");
  WriteFileBytes(dir.path() / "tree" / "sub" / "a.txt", "a");
  const std::string epoch = "SOURCE_DATE_EPOCH=1000000000 ";
  ASSERT_EQ(RunShell(epoch + ToolCommand() + " create w.exe tree -q", dir.path()).exit_code, 0);
  ASSERT_EQ(RunShell(epoch + ShellQuote(ToolPath()) + " create l.exe tree -q", dir.path()).exit_code, 0);
  EXPECT_EQ(ReadFileBytes(dir.path() / "w.exe"), ReadFileBytes(dir.path() / "l.exe"));
}

// Names in any script given on the command line (inputs, members, the target folder) and
// found on disk: packed, listed, selected and written by their own names, and shown in
// UTF-8 on a pipe.
TEST_F(WindowsToolTest, NamesInAnyScriptFromTheCommandLineAndOnDisk) {
  MakeTree(dir.path() / "\xC3\x84rger");
  const RunResult made = Windows("create 'ausgabe \xC3\xA4.exe' '\xC3\x84rger' --stub native -v");
  ASSERT_EQ(made.exit_code, 0) << made.err;
  EXPECT_NE(made.out.find("  folder  \xC3\x84rger\\\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\\\n"), std::string::npos) << made.out;
  EXPECT_NE(made.out.find("\xC3\x84rger\\\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\\deeper\\emoji \xF0\x9F\x98\x80.txt\n"),
            std::string::npos)
      << made.out;

  const RunResult listed = Windows("list 'ausgabe \xC3\xA4.exe' --json");
  ASSERT_EQ(listed.exit_code, 0) << listed.err;
  std::vector<std::string> names;
  const nlohmann::json listing = nlohmann::json::parse(listed.out);
  for (const auto& member : listing["members"]) names.push_back(member["name"]);
  EXPECT_EQ(names.size(), 9u);
  EXPECT_NE(std::find(names.begin(), names.end(), "\xC3\x84rger\\\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\\\xE8\xA1\xA8.txt"),
            names.end());

  const RunResult extracted =
      Windows("extract 'ausgabe \xC3\xA4.exe' '\xC3\x84rger/\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E' -C '\xE7\x9B\xAE\xE6\xA0\x87' -q");
  ASSERT_EQ(extracted.exit_code, 0) << extracted.err;
  const std::string base = "\xC3\x84rger/\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E/";
  EXPECT_EQ(FilesUnder(dir.path() / "\xE7\x9B\xAE\xE6\xA0\x87"), // 目标
            (std::map<std::string, std::string>{{base + "\xE8\xA1\xA8.txt", "table\n"},
                                                {base + "deeper/emoji \xF0\x9F\x98\x80.txt", "beyond the BMP"}}));
}

// Paths far past 260 characters, read and written, given relative and absolute.
TEST_F(WindowsToolTest, PathsPastTheOldLimit) {
  fs::path deep = dir.path() / "tree";
  std::string relative = "tree";
  for (int i = 0; i < 8; ++i) {
    const std::string part = "folder number " + std::to_string(i) + " with a long name of forty chars";
    deep /= part;
    relative += "/" + part;
  }
  fs::create_directories(deep);
  WriteFileBytes(deep / "the file at the bottom.txt", "deep down");
  ASSERT_GT(deep.string().size(), 300u);
  const RunResult made = Windows("create deep.exe tree --stub native --name-encoding UTF-8 -q");
  ASSERT_EQ(made.exit_code, 0) << made.err;
  const RunResult extracted = Windows("extract deep.exe -C " + ShellQuote("Z:" + (dir.path() / "out").string()) + " -q");
  ASSERT_EQ(extracted.exit_code, 0) << extracted.err;
  EXPECT_EQ(FilesUnder(dir.path() / "out"),
            (std::map<std::string, std::string>{{relative + "/the file at the bottom.txt", "deep down"}}));
  EXPECT_EQ(Windows("test deep.exe -q").exit_code, 0);
}

// The three times of a file are stored as Windows keeps them and given back on extract.
// Wine keeps no creation time of its own: it reports the last-write time as one, so that
// is what is stored here; the creation time set on extract shows on Windows alone.
TEST_F(WindowsToolTest, FileTimesAreStoredAndGivenBack) {
  fs::create_directory(dir.path() / "tree");
  WriteFileBytes(dir.path() / "tree" / "f.txt", "times");
  const WindowsTime written = kUnixEpoch + 1500000000ull * kTicksPerSecond + 1234567;
  SetLastWrite(dir.path() / "tree" / "f.txt", written);
  ASSERT_EQ(Windows("create t.exe tree --stub native -q").exit_code, 0);
  const RunResult listed = Windows("list t.exe --json");
  ASSERT_EQ(listed.exit_code, 0) << listed.err;
  const auto member = nlohmann::json::parse(listed.out)["members"][1];
  EXPECT_EQ(member["file_times"][2], written);
  EXPECT_EQ(member["file_times"][0], written);
  ASSERT_EQ(Windows("extract t.exe -C out -q").exit_code, 0);
  EXPECT_EQ(LastWriteOf(dir.path() / "out" / "tree" / "f.txt"), written);
}

// Names Windows would take for something else: an alternate stream, devices with any
// extension, components ending in a dot or a blank, a drive. Refused before anything is
// written, with the member named.
TEST_F(WindowsToolTest, ExtractRefusesNamesOnlyWindowsMisreads) {
  for (const char* name : {"a.txt:evil", "CON", "aux.txt", "docs\\nul.c", "COM1", "lpt9.log", "dot.", "blank ",
                           "c:evil.txt", "folder\\..\\..\\evil.txt"}) {
    HandArchive plan;
    plan.members = {{"first.txt", "first", {}}, {name, "escape", {}}};
    WriteFileBytes(dir.path() / "in.exe", BuildArchive(plan));
    const RunResult outcome = Windows("extract in.exe -C out");
    EXPECT_EQ(outcome.exit_code, 2) << name;
    EXPECT_EQ(outcome.err.rfind("vorrin: in.exe: member " + std::string(name) + ": refused: the name ", 0), 0u)
        << name << ": " << outcome.err;
    EXPECT_EQ(FilesUnder(dir.path() / "out"), (std::map<std::string, std::string>{{"first.txt", "first"}})) << name;
    fs::remove_all(dir.path() / "out");
  }
}

} // namespace
} // namespace vorrin::test
