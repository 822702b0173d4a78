// The runtime-error report, seen from outside: the fault probe runs as its own process,
// its standard output compared byte for byte, and its exit code.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/support/files.hpp"
#include "tests/support/process_runner.hpp"
#include "tests/support/temp_dir.hpp"

namespace vorrin {
namespace {

const std::string kProbe = test::ShellQuote(FAULT_PROBE_PATH);

// `prefix` goes before the probe in the shell command line, e.g. a ulimit.
test::RunResult RunProbe(const std::string& mode, const std::string& prefix = "") {
  return test::RunShell(prefix + kProbe + " " + mode, std::filesystem::current_path());
}

class FaultReport : public ::testing::Test {
protected:
  test::WorkingDir dir_{"vorrin-fault"};
};

TEST_F(FaultReport, NullWriteIsAnAccessFaultAtAddressZero) {
  const test::RunResult run = RunProbe("segv");
  EXPECT_EQ(run.out, "pendingRuntime error 216 at 00000000\r\n");
  EXPECT_EQ(run.exit_code, 216);
}

TEST_F(FaultReport, EachFaultHasItsNumber) {
  const struct {
    const char* mode;
    int number;
  } cases[] = {{"divide", 200}, {"stack", 216}};
  for (const auto& c : cases) {
    const test::RunResult run = RunProbe(c.mode);
    EXPECT_TRUE(std::regex_match(run.out, std::regex("pendingRuntime error " + std::to_string(c.number) +
                                                         " at [0-9A-F]{8}\r\n")))
        << c.mode << ": " << run.out;
    EXPECT_EQ(run.exit_code, c.number) << c.mode;
  }
}

TEST_F(FaultReport, ExhaustedMemoryIs203) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's allocator reports exhausted memory itself";
#endif
  const test::RunResult run = RunProbe("oom", "ulimit -v 200000; ");
  EXPECT_TRUE(std::regex_match(run.out, std::regex("pendingRuntime error 203 at [0-9A-F]{8}\r\n"))) << run.out;
  EXPECT_EQ(run.exit_code, 203);
}

// Without SIGPIPE ignored the probe would die silently from the signal (exit 141).
TEST_F(FaultReport, WriteToAClosedPipeFailsWithEpipe) {
  test::RunShell("( " + kProbe + " pipe; echo $? >code.txt ) | true", std::filesystem::current_path());
  EXPECT_EQ(test::ReadFileBytes("code.txt"), "32\n");
}

} // namespace
} // namespace vorrin
