// What the tool tells about names it would not use as they stand: a launch name that could
// lead outside the folder the expander unpacks into, named by list and failing test as a
// member name does extract; and --flat, which puts every file into one folder, telling
// names apart as the system does (Windows in any case), before it writes anything. Both
// tools, the Windows one under wine64.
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

constexpr const char* kOutside = "could lead outside the target folder";

struct LaunchName {
  const char* label;
  const char* program_start; // the expander in front: its system's rules apply
  const char* name;          // as stored
  const char* reason;        // why it is refused; null when it is not
  bool windows_tool_differs = false; // vorrin.exe also applies the rules of its own system
};
void PrintTo(const LaunchName& c, std::ostream* out) { *out << c.label; }

class LaunchNameTest : public ::testing::TestWithParam<LaunchName> {
protected:
  TempDir dir;
};

TEST_P(LaunchNameTest, ListNamesItAndTestFails) {
  const LaunchName& c = GetParam();
  if (c.windows_tool_differs && !WindowsToolUnderTest().empty())
    GTEST_SKIP() << "vorrin.exe judges every name by the rules of Windows too";
  HandArchive plan;
  plan.program_start = c.program_start;
  plan.launch_name = c.name;
  plan.members = {{"run.sh", "echo\n", {}}};
  WriteFileBytes(dir.path() / "in.exe", BuildArchive(plan));
  const std::string told = std::string("launch name ") + c.name + ": refused: the name " + (c.reason ? c.reason : "");

  const RunResult tested = RunTool("test in.exe", dir.path());
  const RunResult listed = RunTool("list in.exe", dir.path());
  const RunResult json = RunTool("list in.exe --json", dir.path());
  ASSERT_EQ(listed.exit_code, 0) << listed.err;
  ASSERT_EQ(json.exit_code, 0) << json.err;
  EXPECT_EQ(nlohmann::json::parse(json.out)["launch"], c.name);
  if (c.reason == nullptr) {
    EXPECT_EQ(tested.exit_code, 0) << tested.err;
    EXPECT_EQ(tested.out, "in.exe: OK (1 file, 0 folders, 5 bytes)\n");
    EXPECT_NE(listed.out.find(std::string("Launch:   ") + c.name + "\n"), std::string::npos) << listed.out;
    EXPECT_EQ(listed.err, "");
    return;
  }
  EXPECT_EQ(tested.exit_code, 2);
  EXPECT_EQ(tested.err, "vorrin: in.exe: " + told + "\n");
  EXPECT_EQ(tested.out, "");
  EXPECT_NE(listed.out.find(std::string("Launch:   ") + c.name + "  (refused: the name " + c.reason + ")\n"),
            std::string::npos)
      << listed.out;
  EXPECT_EQ(listed.err, "vorrin: warning: in.exe: " + told + "\n");
  EXPECT_EQ(json.err, listed.err);
}

INSTANTIATE_TEST_SUITE_P(
    LaunchNames, LaunchNameTest,
    ::testing::Values(
        LaunchName{"InsideTheFolder", kWindowsProgramStart, "bin\\setup.bat", nullptr},
        LaunchName{"ParentFolder", kWindowsProgramStart, "..\\outside\\run.sh", kOutside},
        LaunchName{"ParentsBehindAFolder", kLinuxProgramStart, "bin\\..\\..\\run.sh", kOutside},
        LaunchName{"Rooted", kLinuxProgramStart, "\\etc\\run.sh", "begins with a folder separator"},
        LaunchName{"RootedBySlash", kLinuxProgramStart, "/tmp/run.sh", "begins with a folder separator"},
        LaunchName{"DriveRelative", kWindowsProgramStart, "C:x", kOutside},
        LaunchName{"DriveAbsolute", kWindowsProgramStart, "C:\\Windows\\run.bat", kOutside},
        LaunchName{"NetworkPath", kWindowsProgramStart, "\\\\host\\share\\run.bat", "begins with a folder separator"},
        LaunchName{"DevicePath", kWindowsProgramStart, "\\\\?\\C:\\run.bat", "begins with a folder separator"},
        LaunchName{"Device", kWindowsProgramStart, "con.bat", "is the device CON on Windows, with any extension"},
        LaunchName{"DeviceInAFolder", kWindowsProgramStart, "bin\\LPT1\\run.bat",
                   "is the device LPT1 on Windows, with any extension"},
        LaunchName{"TrimmedByWindows", kWindowsProgramStart, "run.bat.", "ends with '.', which Windows drops from names"},
        LaunchName{"TwoSeparators", kWindowsProgramStart, "bin\\\\run.bat", "has two folder separators in a row"},
        // Behind a Linux expander a device name of Windows is a name like any other.
        LaunchName{"DeviceNameOnLinux", kLinuxProgramStart, "con.sh", nullptr, true}),
    [](const auto& param_info) { return std::string(param_info.param.label); });

// Two members that --flat would put at names the system takes for one: on Windows names
// that differ only in case. Refused in the first pass, before anything is written, with
// --overwrite and --skip-existing as without: neither is a file that stood there before.
// On Linux they are two files.
TEST(ExtractSafety, FlatTellsNamesApartAsTheSystemDoes) {
  const bool windows = !WindowsToolUnderTest().empty();
  const struct {
    const char* first;
    const char* second;
  } pairs[] = {
      {"a\\Readme.txt", "b\\README.TXT"},
      // windows-1252: "café.txt" and "CAFÉ.TXT", beyond ASCII.
      {"a\\caf\xE9.txt", "b\\CAF\xC9.TXT"},
  };
  for (const auto& pair : pairs) {
    for (const char* choice : {"", " --overwrite", " --skip-existing"}) {
      SCOPED_TRACE(std::string(pair.second) + choice);
      TempDir dir;
      HandArchive plan;
      plan.members = {{pair.first, "first", {}}, {pair.second, "second", {}}};
      WriteFileBytes(dir.path() / "in.exe", BuildArchive(plan));
      const RunResult outcome = RunTool(std::string("extract in.exe -C out --flat") + choice, dir.path());
      if (!windows) {
        ASSERT_EQ(outcome.exit_code, 0) << outcome.err;
        EXPECT_EQ(outcome.out, "in.exe: 2 files, 0 folders extracted to out\n");
        EXPECT_EQ(FilesUnder(dir.path() / "out").size(), 2u);
        continue;
      }
      EXPECT_EQ(outcome.exit_code, 2);
      const std::string second_shown = pair.second[2] == 'R' ? "b\\README.TXT" : "b\\CAF\xC3\x89.TXT";
      const std::string first_shown = pair.first[2] == 'R' ? "a\\Readme.txt" : "a\\caf\xC3\xA9.txt";
      EXPECT_EQ(outcome.err, "vorrin: in.exe: member " + second_shown + ": --flat would write it over " + first_shown +
                                 " as out\\" + second_shown.substr(2) + "\n");
      EXPECT_TRUE(FilesUnder(dir.path() / "out").empty());
    }
  }
}

} // namespace
} // namespace vorrin::test
