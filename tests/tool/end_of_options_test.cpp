// "--" ends the options of every command: what follows it is a name, even one that begins
// with '-' or looks like a level, and names before it stay as they were typed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/support/files.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/tool/tool_run.hpp"

namespace fs = std::filesystem;

namespace vorrin::test {
namespace {

std::vector<std::string> MemberNames(const std::string& listing) {
  std::vector<std::string> names;
  const nlohmann::json parsed = nlohmann::json::parse(listing);
  for (const auto& member : parsed["members"]) names.push_back(member["name"]);
  return names;
}

TEST(EndOfOptions, NamesAfterItAreNeverOptions) {
  TempDir work;
  fs::create_directory(work.path() / "-dir");
  WriteFileBytes(work.path() / "-dir" / "-x.bat", "x");
  fs::create_directory(work.path() / "-9");
  WriteFileBytes(work.path() / "-9" / "[a].txt", "a");

  // create: a folder named -dir and one named -9 (no level), the launch name as typed.
  const RunResult made =
      RunTool("create -q --stub win32 --launch=-dir/-x.bat -- -file.run -dir -9", work.path());
  ASSERT_EQ(made.exit_code, 0) << made.err;
  const RunResult listed = RunTool("list --json -- -file.run", work.path());
  ASSERT_EQ(listed.exit_code, 0) << listed.err;
  EXPECT_EQ(MemberNames(listed.out),
            (std::vector<std::string>{"-dir\\", "-dir\\-x.bat", "-9\\", "-9\\[a].txt"}));
  EXPECT_EQ(nlohmann::json::parse(listed.out)["launch"], "-dir\\-x.bat");

  // list, test and extract: the file, then a member that looks like a level.
  const RunResult some = RunTool("list --json -- -file.run -9", work.path());
  ASSERT_EQ(some.exit_code, 0) << some.err;
  EXPECT_EQ(MemberNames(some.out), (std::vector<std::string>{"-9\\", "-9\\[a].txt"}));
  const RunResult tested = RunTool("test -- -file.run", work.path());
  EXPECT_EQ(tested.exit_code, 0) << tested.err;
  const RunResult extracted = RunTool("extract -q -C out -- -file.run -dir", work.path());
  ASSERT_EQ(extracted.exit_code, 0) << extracted.err;
  EXPECT_EQ(ReadFileBytes(work.path() / "out" / "-dir" / "-x.bat"), "x");
  EXPECT_FALSE(fs::exists(work.path() / "out" / "-9"));

  // Before "--", an unknown option is still one.
  const RunResult unknown = RunTool("list --nothing -- -file.run", work.path());
  EXPECT_EQ(unknown.exit_code, 2);
  EXPECT_EQ(unknown.err.rfind("vorrin: unknown option '--nothing' for list", 0), 0u) << unknown.err;
}

} // namespace
} // namespace vorrin::test
