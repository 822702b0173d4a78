// vorrin.exe given paths in the verbatim form of Windows (\\?\Z:\...), wherever it takes a
// path: the archive, the output and its temporary, the inputs, the target folder. An input
// so given is stored under the same names as the plain form gives. Under wine64 only (the
// tool_wine64 test); wine has no network shares to show \\?\UNC\ paths with.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/file_tree.hpp"
#include "tests/support/files.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/tool/tool_run.hpp"

namespace fs = std::filesystem;

namespace vorrin::test {
namespace {

class WindowsToolPaths : public ::testing::Test {
protected:
  void SetUp() override {
    if (WindowsToolUnderTest().empty()) GTEST_SKIP() << "runs with vorrin.exe under wine64 (the tool_wine64 test)";
    fs::create_directories(dir.path() / "tree" / "sub");
    WriteFileBytes(dir.path() / "tree" / "a.txt", "a");
    WriteFileBytes(dir.path() / "tree" / "sub" / "b.txt", "b");
  }
  RunResult Windows(const std::string& arguments) { return RunTool(arguments, dir.path()); }
  // `relative` under the test's folder, as Windows names it on wine's Z: drive: plain
  // (Z:\tmp\...) or verbatim (\\?\Z:\tmp\...), quoted for the shell.
  std::string Plain(const std::string& relative) const { return ShellQuote(Drive(relative)); }
  std::string Verbatim(const std::string& relative) const { return ShellQuote("\\\\?\\" + Drive(relative)); }

  TempDir dir;

private:
  std::string Drive(const std::string& relative) const {
    std::string path = "Z:" + (dir.path() / relative).string();
    for (char& c : path)
      if (c == '/') c = '\\';
    return path;
  }
};

std::vector<std::string> MemberNames(const std::string& listing) {
  std::vector<std::string> names;
  const nlohmann::json parsed = nlohmann::json::parse(listing);
  for (const auto& member : parsed["members"]) names.push_back(member["name"]);
  return names;
}

// The output given verbatim: written whole, its temporary beside it, none left.
TEST_F(WindowsToolPaths, CreateWritesToAVerbatimOutput) {
  const RunResult made = Windows("create " + Verbatim("out.exe") + " tree --stub native -q");
  ASSERT_EQ(made.exit_code, 0) << made.err;
  EXPECT_EQ(MemberNames(Windows("list out.exe --json").out),
            (std::vector<std::string>{"tree\\", "tree\\a.txt", "tree\\sub\\", "tree\\sub\\b.txt"}));
  for (const auto& entry : fs::directory_iterator(dir.path()))
    EXPECT_EQ(entry.path().filename().string().find(".~vorrin"), std::string::npos) << entry.path();
}

// An input given verbatim is stored as the plain form stores it; -C too.
TEST_F(WindowsToolPaths, AVerbatimInputIsStoredAsThePlainOne) {
  const RunResult plain = Windows("create plain.exe " + Plain("tree") + " --stub native -q");
  ASSERT_EQ(plain.exit_code, 0) << plain.err;
  const RunResult verbatim = Windows("create verbatim.exe " + Verbatim("tree") + " --stub native -q");
  ASSERT_EQ(verbatim.exit_code, 0) << verbatim.err;
  const std::vector<std::string> stored = MemberNames(Windows("list plain.exe --json").out);
  EXPECT_FALSE(stored.empty());
  EXPECT_EQ(MemberNames(Windows("list verbatim.exe --json").out), stored);
  const RunResult from_folder = Windows("create folder.exe --directory " + Verbatim("tree") + " sub --stub native -q");
  ASSERT_EQ(from_folder.exit_code, 0) << from_folder.err;
  EXPECT_EQ(MemberNames(Windows("list folder.exe --json").out), (std::vector<std::string>{"sub\\", "sub\\b.txt"}));
}

// The archive and the target folder given verbatim: read, tested and unpacked there, a
// folder that does not exist yet made.
TEST_F(WindowsToolPaths, ExtractReadsAndWritesVerbatimPaths) {
  ASSERT_EQ(Windows("create in.exe tree --stub native -q").exit_code, 0);
  EXPECT_EQ(Windows("test " + Verbatim("in.exe") + " -q").exit_code, 0);
  EXPECT_EQ(Windows("list " + Verbatim("in.exe") + " -q").exit_code, 0);
  const std::map<std::string, std::string> unpacked = {{"tree/a.txt", "a"}, {"tree/sub/b.txt", "b"}};
  for (const std::string option : {"-C ", "-d ", "--folder "}) {
    SCOPED_TRACE(option);
    fs::remove_all(dir.path() / "out");
    const RunResult extracted = Windows("extract " + Verbatim("in.exe") + " " + option + Verbatim("out/new") + " -q");
    ASSERT_EQ(extracted.exit_code, 0) << extracted.err;
    EXPECT_EQ(FilesUnder(dir.path() / "out" / "new"), unpacked);
    // Into a folder that holds the files already: replaced in place, by their temporaries.
    const RunResult again =
        Windows("extract " + Verbatim("in.exe") + " " + option + Verbatim("out/new") + " --overwrite -q");
    ASSERT_EQ(again.exit_code, 0) << again.err;
    EXPECT_EQ(FilesUnder(dir.path() / "out" / "new"), unpacked);
  }
}

} // namespace
} // namespace vorrin::test
