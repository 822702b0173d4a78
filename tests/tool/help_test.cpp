// The README shows `vorrin --help` as it is at 80 columns, and its examples work as written.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <sstream>

#include "tests/support/files.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/tool/tool_run.hpp"

namespace vorrin::test {
namespace {

TEST(Help, ReadmeShowsTheHelpAsItIs) {
  TempDir work;
  const RunResult help = RunTool("--help", work.path());
  ASSERT_EQ(help.exit_code, 0);
  std::string text = help.out;
  while (!text.empty() && text.back() == '\n') text.pop_back();
  const std::string readme = ReadFileBytes(VORRIN_SOURCE_DIR "/README.md");
  EXPECT_NE(readme.find("```\n" + text + "\n```"), std::string::npos) << text;
}

// The README's examples, run as they are written (the tool for "vorrin") on a MyApp/ and a
// bundle/ of their own: each ends with exit code 0, and the bundle's script does its work.
// The signing step needs a certificate and is left out.
TEST(Help, ReadmeExamplesWork) {
  TempDir work;
  std::filesystem::create_directories(work.path() / "MyApp");
  std::filesystem::create_directories(work.path() / "bundle");
  WriteFileBytes(work.path() / "MyApp" / "setup.bat", "@echo off\r\n");
  WriteFileBytes(work.path() / "MyApp" / "readme.txt", "Read me");
  WriteFileBytes(work.path() / "bundle" / "install.sh", "echo installed >installed.txt\n");
  const std::string readme = ReadFileBytes(VORRIN_SOURCE_DIR "/README.md");
  const std::string opening = "## Examples\n\n```sh\n";
  const std::size_t start = readme.find(opening);
  ASSERT_NE(start, std::string::npos);
  const std::size_t first = start + opening.size();
  std::istringstream lines(readme.substr(first, readme.find("```\n", first) - first));
  int run = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#' || line.rfind("osslsigncode ", 0) == 0) continue;
    std::string command = line;
    if (command.rfind("vorrin ", 0) == 0) command = ShellQuote(ToolPath()) + command.substr(6);
    if (command.find("| less") != std::string::npos) command.replace(command.find("| less"), 6, "| cat");
    const RunResult outcome = RunShell(command, work.path());
    EXPECT_EQ(outcome.exit_code, 0) << line << "\n" << outcome.err;
    ++run;
  }
  EXPECT_GE(run, 7);
  // The bundle's script, started by the bundle without waiting for it, in the folder the
  // bundle ran in.
  const std::filesystem::path installed = work.path() / "unpacked" / "installed.txt";
  for (int i = 0; i < 100 && !std::filesystem::exists(installed); ++i) RunShell("sleep 0.1", work.path());
  EXPECT_EQ(ReadFileBytes(installed), "installed\n");
  EXPECT_EQ(ReadFileBytes(work.path() / "out" / "MyApp" / "readme.txt"), "Read me");
}

// The man page's synopsis is --help's up to its examples, and it and the bash completion
// know every long option of every command.
TEST(Help, ManPageAndCompletionKeepStepWithHelp) {
  TempDir work;
  const std::string page = ReadFileBytes(VORRIN_SOURCE_DIR "/tool/doc/vorrin.1");
  const std::string completion = ReadFileBytes(VORRIN_SOURCE_DIR "/tool/doc/vorrin.bash-completion");
  // The page as it reads: roff's escapes for '-' and '\\' undone, and its zero-width mark
  // (which keeps a line that begins with ' from being a request) dropped.
  std::string shown;
  for (std::size_t i = 0; i < page.size(); ++i) {
    if (page[i] == '\\' && i + 1 < page.size() && page[i + 1] == '&') {
      ++i;
    } else if (page[i] == '\\' && i + 1 < page.size() && (page[i + 1] == '-' || page[i + 1] == 'e')) {
      shown += page[i + 1] == '-' ? '-' : '\\';
      ++i;
    } else {
      shown += page[i];
    }
  }
  const RunResult help = RunTool("--help", work.path());
  const std::size_t end = help.out.find("\nExamples:");
  ASSERT_NE(end, std::string::npos) << help.out;
  EXPECT_NE(shown.find(".nf\n" + help.out.substr(0, end) + ".fi\n"), std::string::npos) << help.out.substr(0, end);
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
      {"create o.exe a.txt --stub native --level -1", "--level: Value -1 not in range 0 to 9\n"},
      {"list arc.exe --offset -1", "--offset: '-1" + position},
      {"list arc.exe --offset 99999999999999999999", "--offset: '99999999999999999999" + position},
      {"test arc.exe --offset 2147483648", "--offset: '2147483648" + position},
      {"extract arc.exe --offset ''", "--offset: '" + position},
  };
  for (const auto& [command, message] : cases) {
    const RunResult outcome = RunTool(command, work.path());
    EXPECT_EQ(outcome.exit_code, 2) << command;
    EXPECT_EQ(outcome.err.substr(0, outcome.err.find('\n') + 1), "vorrin: " + message) << command;
  }
  EXPECT_FALSE(std::filesystem::exists(work.path() / "o.exe"));
}

} // namespace
} // namespace vorrin::test
