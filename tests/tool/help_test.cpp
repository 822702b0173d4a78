// The README's usage section shows the commands exactly as `vorrin --help` does.
#include <gtest/gtest.h>

#include <cctype>
#include <sstream>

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

// The man page shows the commands as --help does, and it and the bash completion know
// every long option of every command.
TEST(Help, ManPageAndCompletionKeepStepWithHelp) {
  TempDir work;
  const std::string page = ReadFileBytes(VORRIN_SOURCE_DIR "/tool/doc/vorrin.1");
  const std::string completion = ReadFileBytes(VORRIN_SOURCE_DIR "/tool/doc/vorrin.bash-completion");
  // The page as it reads: roff's escapes for '-' and '\\' undone.
  std::string shown;
  for (std::size_t i = 0; i < page.size(); ++i) {
    if (page[i] == '\\' && i + 1 < page.size() && (page[i + 1] == '-' || page[i + 1] == 'e')) {
      shown += page[i + 1] == '-' ? '-' : '\\';
      ++i;
    } else {
      shown += page[i];
    }
  }
  const RunResult help = RunTool("--help", work.path());
  const std::size_t start = help.out.find("Commands:\n");
  const std::size_t end = help.out.find("'vorrin COMMAND --help'");
  ASSERT_NE(start, std::string::npos) << help.out;
  ASSERT_NE(end, std::string::npos) << help.out;
  EXPECT_NE(shown.find(".nf\n" + help.out.substr(start, end - start) + ".fi\n"), std::string::npos)
      << help.out.substr(start, end - start);
  // What the format does not keep, word for word as --help ends, in running text.
  const auto words = [](const std::string& text) {
    std::string out, line;
    std::istringstream lines(text);
    while (std::getline(lines, line)) {
      if (!line.empty() && line[0] == '.') continue; // a request, not text
      for (const char* font : {"\\fB", "\\fR", "\\fI", "\\fP"})
        for (std::size_t at; (at = line.find(font)) != std::string::npos;) line.erase(at, 3);
      std::istringstream split(line);
      for (std::string word; split >> word;) out += word + " ";
    }
    return out;
  };
  const std::size_t not_kept = help.out.find("Not kept: ");
  ASSERT_NE(not_kept, std::string::npos) << help.out;
  EXPECT_NE(words(shown).find(words(help.out.substr(not_kept + 10))), std::string::npos)
      << "the man page's NOT KEPT differs from --help's";
  for (const char* command : {"create", "list", "test", "extract"}) {
    const std::string text = RunTool(std::string(command) + " --help", work.path()).out;
    for (std::size_t at = text.find("--"); at != std::string::npos; at = text.find("--", at + 2)) {
      std::size_t stop = at + 2;
      while (stop < text.size() && (std::isalnum(static_cast<unsigned char>(text[stop])) || text[stop] == '-')) ++stop;
      const std::string option = text.substr(at, stop - at);
      if (option == "--") continue;
      EXPECT_NE(shown.find(option), std::string::npos) << command << " " << option << " is not in the man page";
      EXPECT_NE(completion.find(option), std::string::npos) << command << " " << option << " is not completed";
    }
  }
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

namespace vorrin::test {
namespace {

// Each option value is told with the option it belongs to, as typed; a number out of range
// is an error (exit code 2), never clamped nor taken for no value.
TEST(OptionValues, NameTheirOptionAndRefuseWhatIsOutOfRange) {
  TempDir work;
  WriteFileBytes(work.path() / "a.txt", "a");
  ASSERT_EQ(RunTool("create arc.exe a.txt --stub native -q", work.path()).exit_code, 0);
  const std::string position = "' is not a position in the file (a whole number from 0 to 2147483647)\n";
  const std::pair<const char*, std::string> cases[] = {
      {"create o.exe a.txt --stub native -j -1", "--jobs: Value -1 not in range 1 to 256\n"},
      {"create o.exe a.txt --stub native -j 0", "--jobs: Value 0 not in range 1 to 256\n"},
      {"create o.exe a.txt --stub native --level 10", "--level: Value 10 not in range 0 to 9\n"},
      {"list arc.exe --offset -1", "--offset: '-1" + position},
      {"list arc.exe --offset 99999999999999999999", "--offset: '99999999999999999999" + position},
      {"test arc.exe --offset 2147483648", "--offset: '2147483648" + position},
      {"extract arc.exe --offset ''", "--offset: '" + position},
  };
  for (const auto& [command, message] : cases) {
    const RunResult outcome = RunTool(command, work.path());
    EXPECT_EQ(outcome.exit_code, 2) << command;
    EXPECT_EQ(outcome.err.substr(0, outcome.err.find('\n') + 1), message) << command;
  }
  EXPECT_FALSE(std::filesystem::exists(work.path() / "o.exe"));
}

} // namespace
} // namespace vorrin::test
