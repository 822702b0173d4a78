/*
 * Gives every process test one configuration, set once through UseProcessTestSetup before any test
 * runs, and one runner built from it on first use. SetUp gives each test a fresh temporary folder.
 * WriteSfx builds the self-extractor from the expander's own bytes, read once as the core, and
 * writes it executable. Run, RunIn and RunRedirected then start it through the shared runner, and
 * Leftovers lists what stayed in the folder besides a file named sfx.exe.
 */
#include "tests/support/expander_test.hpp"

#include <algorithm>
#include <optional>

#include "tests/support/files.hpp"

namespace vorrin::test {

namespace {
std::optional<ProcessTestSetup>& ConfiguredSetup() {
  static std::optional<ProcessTestSetup> setup;
  return setup;
}

// Made on first use from the configured kind and kept from then on, so a later UseProcessTestSetup
// call does not change it. It needs a setup already in place.
const ProcessRunner& SharedRunner() {
  static const ProcessRunner runner(ConfiguredSetup()->runner);
  return runner;
}
} // namespace

void UseProcessTestSetup(const ProcessTestSetup& setup) { ConfiguredSetup() = setup; }

void ExpanderTest::SetUp() {
  // Every accessor below dereferences the optional, so without a setup this assert ends the test
  // first.
  ASSERT_TRUE(ConfiguredSetup().has_value()) << "run with --runner=native|wine64 --expander=PATH";
  dir_ = std::make_unique<TempDir>("vorrin-sfx");
}

RunnerKind ExpanderTest::Runner() { return ConfiguredSetup()->runner; }

const std::filesystem::path& ExpanderTest::ExpanderPath() { return ConfiguredSetup()->expander; }

const std::vector<std::uint8_t>& ExpanderTest::Core() {
  // Read once per process, so every archive built in one run starts from the same core bytes.
  static const std::vector<std::uint8_t> core = [] {
    const std::string bytes = ReadFileBytes(ConfiguredSetup()->expander);
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
  }();
  return core;
}

void ExpanderTest::WriteSfx(std::span<const std::uint8_t> bytes) {
  WriteFileBytes(SfxPath(), bytes);
  using std::filesystem::perms;
  // Owner, group and others may all read and execute, so the runner can start the file as a
  // program.
  std::filesystem::permissions(SfxPath(), perms::owner_all | perms::group_read | perms::group_exec |
                                              perms::others_read | perms::others_exec);
}

SfxFile ExpanderTest::WriteSfx(const SfxPlan& plan) {
  SfxFile file = BuildSfx(Core(), plan);
  WriteSfx(file.bytes);
  return file;
}

RunResult ExpanderTest::Run(const StandardInput& input) { return RunIn(Dir(), input); }

RunResult ExpanderTest::RunIn(const std::filesystem::path& working_dir, const StandardInput& input) {
  return SharedRunner().Run(SfxPath(), working_dir, input);
}

RunResult ExpanderTest::RunProgram(const std::filesystem::path& program, const std::filesystem::path& working_dir,
                                   const StandardInput& input) {
  return SharedRunner().Run(program, working_dir, input);
}

std::string ExpanderTest::ExpanderCommand() const { return SharedRunner().Command(SfxPath()); }

RunResult ExpanderTest::RunRedirected(const std::string& redirections, const StandardInput& input) {
  return RunShell(ExpanderCommand() + " " + redirections, Dir(), input);
}

void ExpanderTest::ExpectRun(const RunResult& result, const std::string& out, int exit_code) {
  EXPECT_EQ(result.out, out) << "standard error:\n" << result.err;
  EXPECT_EQ(result.exit_code, exit_code) << "standard error:\n" << result.err;
}

std::vector<std::string> ExpanderTest::Leftovers() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(Dir()))
    if (entry.path().filename() != "sfx.exe") names.push_back(entry.path().filename().string());
  // Sorted, so an expected list compares equal whatever order the folder is listed in.
  std::sort(names.begin(), names.end());
  return names;
}

} // namespace vorrin::test
