// The temporaries that extract and create write before they put a file in place: each run
// makes its own, never opens one that something else made, and leaves none behind when a
// write fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/file_tree.hpp"
#include "tests/support/files.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/tool/archive_builder.hpp"
#include "tests/tool/tool_run.hpp"

namespace fs = std::filesystem;

namespace vorrin::test {
namespace {

std::string Noise(std::size_t size, std::uint32_t seed) {
  std::string text;
  while (text.size() < size) {
    seed = seed * 1664525u + 1013904223u;
    text += static_cast<char>(seed >> 24);
  }
  return text;
}

struct Writer {
  const char* label;
  const char* command; // run in the test's folder; writes `target`
  const char* target;
};
void PrintTo(const Writer& c, std::ostream* out) { *out << c.label; }

const Writer kWriters[] = {
    {"Extract", "extract in.exe -C out --overwrite -q", "out/f.bin"},
    // The file there is no self-extracting file: --force has it replaced.
    {"Create", "create out/f.bin f.bin --stub native -q --force", "out/f.bin"},
};

class TemporaryTest : public ::testing::TestWithParam<Writer> {
protected:
  void SetUp() override {
    HandArchive plan;
    plan.members = {{"f.bin", contents, {}}};
    WriteFileBytes(dir.path() / "in.exe", BuildArchive(plan));
    WriteFileBytes(dir.path() / "f.bin", contents);
    fs::create_directory(dir.path() / "out");
  }

  TempDir dir;
  const std::string contents = Noise(300000, 5);
};

// Whatever stands at the names a run would take first (a file, a link to a file outside)
// is left as it is: the run takes the next free name. (A target that exists goes by a
// temporary; extract makes a new one right under its name.)
TEST_P(TemporaryTest, NamesTakenAlreadyAreLeftAlone) {
  const fs::path out = dir.path() / "out";
  WriteFileBytes(dir.path() / GetParam().target, "old");
  WriteFileBytes(out / ".~vorrin0.tmp", "planted");
  WriteFileBytes(dir.path() / "outside.txt", "outside");
  fs::create_symlink("../outside.txt", out / ".~vorrin1.tmp");
  const RunResult outcome = RunTool(GetParam().command, dir.path());
  ASSERT_EQ(outcome.exit_code, 0) << outcome.err;
  EXPECT_EQ(ReadFileBytes(out / ".~vorrin0.tmp"), "planted");
  EXPECT_EQ(fs::read_symlink(out / ".~vorrin1.tmp"), "../outside.txt");
  EXPECT_EQ(ReadFileBytes(dir.path() / "outside.txt"), "outside");
  EXPECT_FALSE(fs::exists(out / ".~vorrin2.tmp"));
  EXPECT_NE(ReadFileBytes(dir.path() / GetParam().target), "old");
}

// A write past the file-size limit fails like any other write: the old file stays whole
// and the temporary goes.
TEST_P(TemporaryTest, FileSizeLimitLeavesTheOldFileAndNoTemporary) {
  WriteFileBytes(dir.path() / GetParam().target, "old");
  const RunResult outcome =
      RunShell("ulimit -f 64; " + ToolCommand() + " " + GetParam().command, dir.path());
  EXPECT_EQ(outcome.exit_code, 2) << outcome.err;
  EXPECT_NE(outcome.err.find(": write error: File too large\n"), std::string::npos) << outcome.err;
  EXPECT_EQ(ReadFileBytes(dir.path() / GetParam().target), "old");
  EXPECT_EQ(FilesUnder(dir.path() / "out").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Writers, TemporaryTest, ::testing::ValuesIn(kWriters),
                         [](const auto& param_info) { return std::string(param_info.param.label); });

// Two extractions of different archives into one folder at once: each writes only its own
// temporaries, both succeed, and every file is whole, one archive's member or the other's.
TEST(TemporaryRace, TwoExtractionsIntoOneFolderNeverMixTheirFiles) {
  TempDir dir;
  constexpr int kMembers = 60;
  HandArchive a, b;
  for (int i = 0; i < kMembers; ++i) {
    const std::string name = "d\\f" + std::to_string(i) + ".bin";
    a.members.push_back({name, Noise(40000, static_cast<std::uint32_t>(i)), {}});
    b.members.push_back({name, Noise(40000, static_cast<std::uint32_t>(1000 + i)), {}});
  }
  WriteFileBytes(dir.path() / "a.exe", BuildArchive(a));
  WriteFileBytes(dir.path() / "b.exe", BuildArchive(b));
  const std::string tool = ToolCommand();
  const std::string race = tool + " extract a.exe -C out --overwrite -q & a=$!; " + tool +
                           " extract b.exe -C out --overwrite -q & b=$!; "
                           "wait $a; echo a $?; wait $b; echo b $?";
  for (int round = 0; round < 8; ++round) {
    const RunResult outcome = RunShell(race, dir.path());
    ASSERT_EQ(outcome.out, "a 0\nb 0\n") << "round " << round << "\n" << outcome.err;
    const auto files = FilesUnder(dir.path() / "out");
    ASSERT_EQ(files.size(), static_cast<std::size_t>(kMembers)) << "round " << round;
    for (int i = 0; i < kMembers; ++i) {
      const auto found = files.find("d/f" + std::to_string(i) + ".bin");
      ASSERT_NE(found, files.end()) << "round " << round << ", member " << i;
      const std::string& got = found->second;
      EXPECT_TRUE(got == a.members[static_cast<std::size_t>(i)].contents ||
                  got == b.members[static_cast<std::size_t>(i)].contents)
          << "round " << round << ": member " << i << " is a mix of both";
    }
  }
}

} // namespace
} // namespace vorrin::test
