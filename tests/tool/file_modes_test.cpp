// The permission bits of what create writes: the file made runs like the program it was
// made from, as far as the umask lets it, and every temporary that holds archive data is
// its owner's alone from the moment it exists, whatever the umask, until it is in place.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/files.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/tool/archive_builder.hpp"
#include "tests/tool/tool_run.hpp"

namespace fs = std::filesystem;

namespace vorrin::test {
namespace {

// The permission bits of `path`, as octal text ("755").
std::string ModeOf(const fs::path& path) {
  char text[8];
  std::snprintf(text, sizeof text, "%o", static_cast<unsigned>(fs::status(path).permissions()) & 0777u);
  return text;
}

struct ModeCase {
  const char* label;
  const char* umask;
  const char* stub;       // a carried expander, or "program" for a file of `stub_mode`
  fs::perms stub_mode;    // of "program"
  const char* expected;
};
void PrintTo(const ModeCase& c, std::ostream* out) { *out << c.label; }

class CreateModeTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(CreateModeTest, FileMadeRunsAsTheUmaskAllows) {
  const ModeCase& c = GetParam();
  TempDir work;
  fs::create_directory(work.path() / "tree");
  WriteFileBytes(work.path() / "tree" / "private.txt", "mine");
  WriteFileBytes(work.path() / "program", StandInProgram(kLinuxProgramStart));
  fs::permissions(work.path() / "program", c.stub_mode);
  for (const bool again : {false, true}) { // made new, then made again over the first
    const RunResult made = RunShell(std::string("umask ") + c.umask + " && " + ToolCommand() +
                                        " create out.run tree -q --stub " + c.stub,
                                    work.path());
    ASSERT_EQ(made.exit_code, 0) << made.err;
    EXPECT_EQ(ModeOf(work.path() / "out.run"), c.expected) << (again ? "made again" : "made new");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, CreateModeTest,
    ::testing::Values(ModeCase{"CarriedPrivate", "077", "native", fs::perms::none, "700"},
                      ModeCase{"CarriedCommon", "022", "win32", fs::perms::none, "755"},
                      ModeCase{"CarriedOpen", "000", "native", fs::perms::none, "777"},
                      ModeCase{"ProgramLimitedByUmask", "027", "program", static_cast<fs::perms>(0775), "750"},
                      ModeCase{"ProgramPrivate", "077", "program", static_cast<fs::perms>(0755), "700"},
                      ModeCase{"ProgramNotRunnable", "022", "program", static_cast<fs::perms>(0644), "644"}),
    [](const auto& param_info) { return std::string(param_info.param.label); });

// The tool is stopped at its first write into the temporary (the signal shim sends it
// SIGSTOP there), the temporary's mode is read, and the tool goes on.
RunResult StoppedAtTheTemporary(const std::string& command, const fs::path& folder) {
  const std::string script =
      "umask 000\n"
      "LD_PRELOAD=" + ShellQuote(VORRIN_SIGNAL_SHIM) + " ASAN_OPTIONS=verify_asan_link_order=0"
      " VORRIN_SHIM_FILE=/.~vorrin0.tmp VORRIN_SHIM_AT=write VORRIN_SHIM_SIGNAL=19 " + command + " &\n"
      "pid=$!\n"
      "i=0\n"
      "while [ \"$(cut -d' ' -f3 /proc/$pid/stat)\" != T ] && [ $i -lt 6000 ]; do sleep 0.01; i=$((i+1)); done\n"
      "for f in .~vorrin0.tmp tmp/.~vorrin0.tmp; do [ -e \"$f\" ] && stat -c %a \"$f\"; done\n"
      "kill -CONT $pid\n"
      "wait $pid\n";
  return RunShell("sh -c " + ShellQuote(script), folder);
}

TEST(CreateTemporary, IsTheOwnersAloneUntilInPlace) {
  TempDir work;
  fs::create_directory(work.path() / "tree");
  fs::create_directory(work.path() / "tmp");
  WriteFileBytes(work.path() / "tree" / "private.txt", "mine");
  const std::string tool = ShellQuote(ToolPath());
  // Beside the output, then moved over it.
  RunResult outcome = StoppedAtTheTemporary(tool + " create out.run tree -q --stub native", work.path());
  EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
  EXPECT_EQ(outcome.out, "600\n");
  EXPECT_EQ(ModeOf(work.path() / "out.run"), "777");
  // To standard output: the whole archive in the folder for temporary files while it is sent.
  outcome = StoppedAtTheTemporary("TMPDIR=tmp " + tool + " create - tree -q --stub native > streamed.run", work.path());
  EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
  EXPECT_EQ(outcome.out, "600\n");
  EXPECT_EQ(ReadFileBytes(work.path() / "streamed.run").size(), fs::file_size(work.path() / "out.run"));
  // An archive read from standard input is kept there while it is read.
  outcome = StoppedAtTheTemporary("TMPDIR=tmp " + tool + " test - < out.run", work.path());
  EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
  EXPECT_EQ(outcome.out, "600\n-: OK (1 file, 1 folder, 4 bytes)\n");
  EXPECT_TRUE(fs::is_empty(work.path() / "tmp"));
}

} // namespace
} // namespace vorrin::test
