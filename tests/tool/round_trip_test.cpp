// Real folder trees packed with the tool and unpacked both by the native expander (the
// created file run as a program) and by the tool's extract: the same files, contents and
// last-write times must come back.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include <nlohmann/json.hpp>

#include "tests/support/file_tree.hpp"
#include "tests/support/files.hpp"
#include "tests/support/process_runner.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/tool/archive_builder.hpp"
#include "tests/tool/tool_run.hpp"

namespace fs = std::filesystem;

namespace vorrin::test {
namespace {

// A tree with nested and empty folders, an empty file, blanks and non-ASCII letters in
// names, and a file over 100 KB that spans many blocks and several output flushes.
void MakeTree(const fs::path& root) {
  fs::create_directories(root / "sub" / "deeper");
  fs::create_directories(root / "empty folder");
  fs::create_directories(root / "\xC3\x84rger");
  WriteFileBytes(root / "a.txt", "hello\n");
  WriteFileBytes(root / "empty.txt", "");
  WriteFileBytes(root / "sub" / "deeper" / "c.txt", "three levels down");
  WriteFileBytes(root / "na\xC3\xAFve caf\xC3\xA9.txt", "accents");
  WriteFileBytes(root / "\xC3\x84rger" / "\xC3\xBC.txt", "umlaut");
  std::string big;
  std::uint32_t seed = 12345;
  while (big.size() < 300000) {
    seed = seed * 1103515245u + 12345u;
    if (seed % 3 == 0) big += "a line that repeats now and then, ";
    else big += static_cast<char>(seed >> 24);
  }
  WriteFileBytes(root / "sub" / "big file.bin", big);
  // Distinct last-write times in the past, exact to the 100 ns that the format keeps.
  const auto base = std::chrono::floor<std::chrono::seconds>(fs::file_time_type::clock::now()) -
                    std::chrono::hours(5000);
  int step = 1;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file())
      fs::last_write_time(entry.path(), base + std::chrono::nanoseconds(123456700LL * step++));
}

enum class Unpacker { Expander, Tool };

struct RoundTrip {
  const char* label;
  const char* create_options; // with --stub
  Unpacker unpacker;
  bool password;
};
void PrintTo(const RoundTrip& c, std::ostream* out) { *out << c.label; }


class RoundTripTest : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(RoundTripTest, GivesBackTheSameTree) {
  const RoundTrip& c = GetParam();
  TempDir work;
  MakeTree(work.path() / "tree");
  WriteFileBytes(work.path() / "pw", "secret\n");
  WriteFileBytes(work.path() / "win.exe", StandInProgram(kWindowsProgramStart));
  const RunResult made = RunTool("create out.exe tree -q " + std::string(c.create_options), work.path());
  ASSERT_EQ(made.exit_code, 0) << made.err;
  EXPECT_EQ(made.out + made.err, ""); // -q: nothing but errors

  fs::create_directory(work.path() / "unpacked");
  RunResult unpacked;
  if (c.unpacker == Unpacker::Expander) {
    // The expander reads its password up to a carriage return.
    unpacked = RunShell(ShellQuote(work.path() / "out.exe"), work.path() / "unpacked",
                        "secret\r\n");
  } else {
    unpacked = RunTool("extract out.exe -C unpacked -q" + std::string(c.password ? " --password-file pw" : ""),
                       work.path());
  }
  ASSERT_EQ(unpacked.exit_code, 0) << unpacked.out << unpacked.err;
  EXPECT_TRUE(fs::is_regular_file(work.path() / "unpacked" / "tree" / "\xC3\x84rger" / "\xC3\xBC.txt"));
  EXPECT_EQ(ReadTree(work.path() / "unpacked" / "tree", {}), ReadTree(work.path() / "tree", {}));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, RoundTripTest,
    ::testing::Values(
        // The native expander writes names as stored: behind it they are UTF-8 by default,
        // and the tree's non-ASCII names come back as they were.
        RoundTrip{"Expander", "--stub native", Unpacker::Expander, false},
        RoundTrip{"ExpanderWithPassword", "--stub native --password-file pw", Unpacker::Expander, true},
        // Behind a Windows program names are windows-1252, both ways.
        RoundTrip{"ToolFromWindows1252", "--stub win.exe", Unpacker::Tool, false},
        RoundTrip{"ToolWithPasswordSmallest", "--stub native --password-file pw -9", Unpacker::Tool, true},
        RoundTrip{"ToolFastest", "--stub native -1", Unpacker::Tool, false}),
    [](const auto& param_info) { return std::string(param_info.param.label); });

// The shipped kind of program: a Windows expander (x86_64, under wine64) unpacks what the
// tool packed with the default code page, and the names come back in the system's own.
TEST(WindowsRoundTrip, Win64ExpanderGivesBackTheSameTree) {
  const fs::path stub = fs::path(ToolPath()).parent_path() / ".." / "win64" / "expander.exe";
  if (!fs::exists(kWineLoader) || !fs::exists(stub)) GTEST_SKIP() << "needs wine64 and the win64 preset's build";
  TempDir work;
  MakeTree(work.path() / "tree");
  const RunResult made = RunTool("create out.exe tree --stub win64 -q", work.path());
  ASSERT_EQ(made.exit_code, 0) << made.err;
  fs::create_directory(work.path() / "unpacked");
  const RunResult unpacked = RunShell(WinePrefix::Shared().Environment() + kWineLoader + " ../out.exe",
                                    work.path() / "unpacked");
  ASSERT_EQ(unpacked.exit_code, 0) << unpacked.out << unpacked.err;
  EXPECT_EQ(ReadTree(work.path() / "unpacked" / "tree", {}), ReadTree(work.path() / "tree", {}));
}

TEST(Create, SameInputsGiveTheSameBytes) {
  TempDir work;
  MakeTree(work.path() / "tree");
  for (const char* output : {"one.exe", "two.exe"})
    ASSERT_EQ(RunTool("create " + std::string(output) + " tree --stub native --comment hi", work.path()).exit_code, 0);
  EXPECT_EQ(ReadFileBytes(work.path() / "one.exe"), ReadFileBytes(work.path() / "two.exe"));
}

// Files coded on several threads are written in member order, exactly as on one; a file
// larger than the input window comes back whole.
TEST(Create, SameBytesForEveryNumberOfThreads) {
  TempDir work;
  MakeTree(work.path() / "tree");
  std::string large;
  for (int line = 0; large.size() < 2600000; ++line) large += "line " + std::to_string(line * 7919 % 100003) + "\n";
  WriteFileBytes(work.path() / "tree" / "sub" / "large.txt", large);
  for (const char* jobs : {"1", "2", "3"})
    ASSERT_EQ(RunTool("create " + std::string(jobs) + ".exe tree --stub native -q -j " + jobs, work.path()).exit_code, 0);
  const std::string one = ReadFileBytes(work.path() / "1.exe");
  EXPECT_TRUE(ReadFileBytes(work.path() / "2.exe") == one);
  EXPECT_TRUE(ReadFileBytes(work.path() / "3.exe") == one);
  fs::create_directory(work.path() / "unpacked");
  const RunResult unpacked = RunTool("extract 2.exe -C unpacked -q", work.path());
  ASSERT_EQ(unpacked.exit_code, 0) << unpacked.err;
  EXPECT_EQ(ReadTree(work.path() / "unpacked" / "tree", {}), ReadTree(work.path() / "tree", {}));
}

// One large file alone: the threads parse its pieces, with the same bytes as one; -9e
// spells --extreme, which alone means -9.
TEST(Create, OneLargeFileSameBytesForEveryNumberOfThreadsInTheExtremeMode) {
  TempDir work;
  std::string large;
  for (int line = 0; large.size() < 2600000; ++line) large += "row " + std::to_string(line * 7919 % 100003) + "\n";
  WriteFileBytes(work.path() / "large.txt", large);
  const std::vector<std::pair<const char*, const char*>> runs = {
      {"1.exe", "-9e -j 1"}, {"2.exe", "--extreme -j 2"}, {"3.exe", "-9 --extreme -j 3"}};
  for (const auto& [output, options] : runs)
    ASSERT_EQ(RunTool(std::string("create ") + output + " large.txt --stub native -q " + options, work.path()).exit_code, 0);
  const std::string one = ReadFileBytes(work.path() / "1.exe");
  EXPECT_TRUE(ReadFileBytes(work.path() / "2.exe") == one);
  EXPECT_TRUE(ReadFileBytes(work.path() / "3.exe") == one);
  fs::create_directory(work.path() / "unpacked");
  const RunResult unpacked = RunTool("extract 3.exe -C unpacked -q", work.path());
  ASSERT_EQ(unpacked.exit_code, 0) << unpacked.err;
  EXPECT_TRUE(ReadFileBytes(work.path() / "unpacked" / "large.txt") == large);
}

// The code page of names follows the program in front: UTF-8 for a Linux (ELF) program,
// windows-1252 for any other; --name-encoding overrides it. What is stored shows when it is
// read back as windows-1252.
TEST(Create, CodePageFollowsTheExpander) {
  TempDir work;
  WriteFileBytes(work.path() / "caf\xC3\xA9.txt", "x");
  WriteFileBytes(work.path() / "win.exe", StandInProgram(kWindowsProgramStart));
  WriteFileBytes(work.path() / "linux", StandInProgram(kLinuxProgramStart));
  const std::string as_utf8 = "caf\xC3\x83\xC2\xA9.txt";
  const std::string as_windows = "caf\xC3\xA9.txt";
  const std::pair<const char*, std::string> cases[] = {
      {"--stub native", as_utf8},
      {"--stub linux", as_utf8},
      {"--stub win.exe", as_windows},
      {"--stub native --name-encoding cp1252", as_windows},
      {"--stub win.exe --name-encoding 65001", as_utf8},
  };
  for (const auto& [options, stored] : cases) {
    fs::remove(work.path() / "out.exe");
    const RunResult made = RunTool("create out.exe caf\xC3\xA9.txt -q " + std::string(options), work.path());
    ASSERT_EQ(made.exit_code, 0) << options << ": " << made.err;
    const RunResult listed = RunTool("list out.exe --json --name-encoding 1252", work.path());
    EXPECT_EQ(nlohmann::json::parse(listed.out)["members"][0]["name"], stored) << options;
  }
}

TEST(Create, StoresPathsMadeRelativeWithBackslashes) {
  TempDir work;
  MakeTree(work.path() / "tree");
  const fs::path absolute = work.path() / "tree" / "a.txt";
  const RunResult made =
      RunTool("create out.exe ./tree/../tree/sub/deeper " + ShellQuote(absolute.string()) + " --stub native", work.path());
  ASSERT_EQ(made.exit_code, 0) << made.err;
  std::string without_root = absolute.relative_path().string();
  std::replace(without_root.begin(), without_root.end(), '/', '\\');
  const RunResult listed = RunTool("list out.exe", work.path());
  EXPECT_NE(listed.out.find("  tree\\sub\\deeper\\\n"), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find("  tree\\sub\\deeper\\c.txt\n"), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find("  " + without_root + "\n"), std::string::npos) << listed.out;
}

} // namespace
} // namespace vorrin::test
