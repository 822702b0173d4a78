// An unexpected fault ends the program with one console line and the fault's number, after
// the output still pending: checked with the fault probe of the same build as the expander.
#include <gtest/gtest.h>

#include <regex>

#include "tests/support/expander_test.hpp"
#include "tests/support/process_runner.hpp"

namespace vorrin::test {
namespace {

struct FaultCase {
  const char* mode;
  int number;
  bool native; // native exhaustion needs a memory limit; the unit tests cover it there
  // The number when the 32-bit program runs inside qemu-i386: the emulator gives wine no
  // trap number, so wine cannot tell an access fault from any other fault.
  int emulated_number;
};

class RuntimeErrorTest : public ExpanderTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(RuntimeErrorTest, PrintsTheFaultLineAndExitsWithItsNumber) {
  const FaultCase& fault = GetParam();
  if (Runner() == RunnerKind::Native && !fault.native) GTEST_SKIP() << "covered by unit tests";
  const auto& expander = ExpanderPath();
  const auto probe = std::filesystem::absolute(expander).parent_path() /
                     ("fault_probe" + expander.extension().string());
  ASSERT_TRUE(std::filesystem::exists(probe)) << probe;

  const RunResult result = ProcessRunner(Runner()).Run(probe, Dir(), kEndOfInput, fault.mode);

  const bool emulated = Runner() == RunnerKind::Wine32 && DetectWine32Route() == Wine32Route::Emulated;
  const int number = emulated ? fault.emulated_number : fault.number;
  const std::regex line("pendingRuntime error " + std::to_string(number) + " at [0-9A-F]{8}\r\n");
  EXPECT_TRUE(std::regex_match(result.out, line)) << result.out << result.err;
  EXPECT_EQ(result.exit_code, number);
}

INSTANTIATE_TEST_SUITE_P(Faults, RuntimeErrorTest,
                         ::testing::Values(FaultCase{"segv", 216, true, 217},
                                           FaultCase{"oom", 203, false, 203}),
                         [](const auto& test) { return std::string(test.param.mode); });

} // namespace
} // namespace vorrin::test
