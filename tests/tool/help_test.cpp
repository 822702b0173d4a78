// The README shows `vorrin --help` as it is at 80 columns.
#include <gtest/gtest.h>

#include <cctype>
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
