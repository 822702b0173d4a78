// The README's usage section shows the commands exactly as `vorrin --help` does.
#include <gtest/gtest.h>

#include "tests/support/files.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/tool/tool_run.hpp"

namespace vorrin::test {
namespace {

TEST(Help, ReadmeShowsTheCommandsAsHelpDoes) {
  TempDir work;
  const RunResult help = RunTool("--help", work.path());
  ASSERT_EQ(help.exit_code, 0);
  const std::size_t start = help.out.find("Commands:\n");
  ASSERT_NE(start, std::string::npos) << help.out;
  std::string synopsis = help.out.substr(start);
  while (!synopsis.empty() && synopsis.back() == '\n') synopsis.pop_back();
  const std::string readme = ReadFileBytes(VORRIN_SOURCE_DIR "/README.md");
  EXPECT_NE(readme.find("```\n" + synopsis + "\n```"), std::string::npos) << synopsis;
}

// A first word that is no command is named, with the commands there are.
TEST(Help, UnknownCommandIsNamedWithTheCommands) {
  TempDir work;
  for (const auto& [arguments, said] : {std::pair{"x out.exe", "unknown command 'x'"},
                                        std::pair{"", "a command is required"}}) {
    const RunResult run = RunTool(arguments, work.path());
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.err, std::string("vorrin: ") + said +
                           ": the commands are create, list, test and extract ('vorrin --help' describes them)\n");
    EXPECT_EQ(run.out, "");
  }
}

} // namespace
} // namespace vorrin::test
